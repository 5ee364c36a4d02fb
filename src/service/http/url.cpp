#include "service/http/url.h"

#include <charconv>

VORN_SOURCE(http, "vorn_http");

namespace vorn::http {

namespace {

vorn_result refuse_host(std::string_view url) {
    VORN_LOG(error, "Failed to parse hostname: %*s", static_cast<int32_t>(url.size()), url.data());
    return VORN_FAIL(invalid_url);
}

}  // namespace

vorn_result split_url(std::string_view url, Url* parts) {
    *parts = {};
    std::string_view rest = url;
    if (const size_t scheme_end = url.find("://");
        scheme_end != std::string_view::npos && url.substr(0, scheme_end).find('/') == std::string_view::npos) {
        rest = url.substr(scheme_end + 3);
        parts->has_scheme = true;
    }

    size_t host_end = 0;
    std::string_view after_host;
    if (rest.starts_with('[')) {
        host_end = rest.find(']');
        if (host_end == std::string_view::npos) return refuse_host(url);
        parts->host = rest.substr(1, host_end - 1);
        after_host = rest.substr(host_end + 1);
    } else {
        host_end = std::min(rest.find(':'), rest.find('/'));
        parts->host = rest.substr(0, host_end);
        after_host = host_end == std::string_view::npos ? std::string_view() : rest.substr(host_end);
    }

    const size_t path_start = after_host.find('/');
    parts->path = path_start == std::string_view::npos ? std::string_view("/") : after_host.substr(path_start);
    if (after_host.starts_with(':')) {
        const std::string_view digits =
            after_host.substr(1, path_start == std::string_view::npos ? path_start : path_start - 1);
        uint32_t port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (error == std::errc() && end != digits.data()) {
            if (port > UINT16_MAX) return refuse_host(url);
            parts->port = static_cast<uint16_t>(port);
        }
    }
    return ok;
}

}  // namespace vorn::http
