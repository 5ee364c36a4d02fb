#include "runtime/xml/tokenizer.h"

VORN_SILENT_SOURCE(xml);

namespace vorn::xml {

bool Tokenizer::skip_declaration() {
    if (!skip_blanks()) return was_cut();
    if (!expect("<")) return false;
    if (!input_.more()) return was_cut();
    if (input_.peek() != '?') {
        input_.step_back();
        return true;
    }

    if (!expect("?xml")) return false;
    return input_.skip_to('?') ? expect("?>") : was_cut();
}

bool Tokenizer::expect(std::string_view bytes) {
    for (const char byte : bytes) {
        if (!input_.more()) return was_cut();
        if (!input_.take_if(byte)) return false;
    }
    return true;
}

bool Tokenizer::skip_comment() {
    const vorn_result result = read_comment();
    if (result != ok) refusal_ = input_.failure() != ok ? input_.failure() : result;
    return result == ok;
}

// From behind "<!". A comment that is cut is a failure in a stream too.
vorn_result Tokenizer::read_comment() {
    if (!input_.more()) return VORN_FAIL(unexpected_end);
    if (!input_.take_if('-')) return VORN_FAIL(unsupported);
    if (!input_.more()) return VORN_FAIL(unexpected_end);
    if (!input_.take_if('-')) return VORN_FAIL(syntax_error);

    do {
        if (!input_.skip_to('-')) return VORN_FAIL(unexpected_end);
        input_.take();
        if (!input_.more()) return VORN_FAIL(unexpected_end);
    } while (!input_.take_if('-'));

    if (!input_.more()) return VORN_FAIL(unexpected_end);
    return input_.take_if('>') ? ok : VORN_FAIL(syntax_error);
}

// A stream may end anywhere: the answers to a list query are joined under a root that is never closed.
bool Tokenizer::was_cut() {
    if (input_.is_stream()) refusal_ = input_.failure() != ok ? input_.failure() : VORN_STATUS(end_of_file);
    return false;
}

}  // namespace vorn::xml
