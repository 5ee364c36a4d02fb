// The XML package: the parser, character references and the renderer.
#pragma once

#include "runtime/core/package.h"

vorn_result vorn_xml_initialize();
vorn_result vorn_xml_shutdown();
bool vorn_xml_running();

namespace vorn::steps {
inline constexpr Step xml{vorn_xml_initialize, vorn_xml_shutdown};
}
