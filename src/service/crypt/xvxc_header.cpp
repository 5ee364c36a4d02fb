#include "service/crypt/xvxc_header.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/codec/hex.h"
#include "service/crypt/algorithm.h"

VORN_SOURCE(encryption, "vx_crypt_header");

namespace {

constexpr char magic[] = "XVXC";
constexpr char digits[] = "0123456789abcdef";

void put(char* header, size_t offset, size_t width, uint64_t value) {
    vorn::write_hex(std::span(header + offset, width), value, digits);
}

const char* text_of(vorn::Bytes blob) { return reinterpret_cast<const char*>(blob.data()); }

bool has_magic(vorn::Bytes blob) {
    return blob.size() >= vorn::crypt::xvxc_size && std::memcmp(blob.data(), magic, 4) == 0;
}

}  // namespace

void vorn::crypt::write_xvxc(char* header, uint32_t version_word, uint32_t wrapped_length, uint32_t plain_length) {
    std::copy_n(magic, 4, header);
    put(header, 4, 4, xvxc_size);
    put(header, 8, 4, version_word);
    put(header, 12, 4, 0);
    put(header, 16, 4, wrapped_length);
    put(header, 20, 4, xvxc_field_size);
    put(header, 24, 8, plain_length);
    put(header, 32, 4, xvxc_field_size);
}

void vorn::crypt::write_xvxc_wrapped_length(char* header, uint32_t wrapped_length) {
    put(header, 16, 4, wrapped_length);
}

vorn::crypt::Status vorn::crypt::read_xvxc(const char* who, Bytes blob, XvxcFields* fields) {
    if (!has_magic(blob)) return VX_REFUSE(invalid, "%s: bad header magic number", who);
    const char* header = text_of(blob);
    const auto size = read_hex<4>(header + 4);
    if (!size) return VX_REFUSE(invalid, "%s: bad header '%*s' size format", who, 4, header + 4);
    if (*size != xvxc_size) return VX_REFUSE(invalid, "%s: bad header size - %u, expecting %u", who, *size, 36U);
    const auto version = read_hex<4>(header + 8);
    if (!version) return VX_REFUSE(invalid, "%s: bad header '%*s' version size", who, 4, header + 8);
    const auto wrapped = read_hex<4>(header + 16);
    if (!wrapped) return VX_REFUSE(invalid, "%s: '%*s' bad session key size", who, 4, header + 16);
    const auto iv = read_hex<4>(header + 20);
    if (!iv) return VX_REFUSE(invalid, "%s: '%*s' bad hex iv size", who, 4, header + 20);
    const auto plain = read_hex<8>(header + 24);
    if (!plain) return VX_REFUSE(invalid, "%s: '%*s' bad hex data size", who, 8, header + 24);
    const auto mac = read_hex<4>(header + 32);
    if (!mac) return VX_REFUSE(invalid, "%s: '%*s' bad hex hash size", who, 4, header + 32);
    *fields = {*version, *wrapped, *iv, *plain, *mac};
    return Status::ok;
}

vorn::crypt::Status vx_crypt_header_parse(vorn::Bytes blob, uint32_t* number, uint32_t* key_version) {
    vorn::crypt::XvxcFields header;
    if (const auto status = vorn::crypt::read_xvxc("vx_crypt_header_parse", blob, &header);
        status != vorn::crypt::Status::ok) {
        return status;
    }
    if (header.header_version() != vorn::crypt::xvxc_header_version) {
        return VX_REFUSE(invalid, "vx_crypt_header_parse: bad header version 0x%x", header.version_word);
    }
    *number = header.algorithm();
    *key_version = header.key_version();
    return vorn::crypt::Status::ok;
}
