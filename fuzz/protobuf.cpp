// Whatever unpacks can be packed, and those bytes unpack to a message that packs to them again.
#include "runtime/codec/protobuf/sample.h"
#include "support/target.h"

namespace {

template <class Record>
void unpack_and_pack(std::string_view input) {
    vorn::pb::Unpacked<Record> first, second;
    if (const vorn_result result = vorn::pb::unpack(input.data(), input.size(), first.out())) {
        FUZZ_CHECK(!first && vorn_failed(result) && vorn::package_of(result) == vorn::Package::protobuf);
        return;
    }
    const std::string bytes = sample::packed(first->header);
    FUZZ_CHECK(vorn::pb::unpack(bytes.data(), bytes.size(), second.out()) == 0);
    FUZZ_CHECK(sample::packed(second->header) == bytes);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::memory) {
    unpack_and_pack<sample::Sample>(input);
    unpack_and_pack<sample::Settings>(input);
}
