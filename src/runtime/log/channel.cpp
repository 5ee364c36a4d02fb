#include "runtime/log/channel.h"

#include <algorithm>

#include "runtime/core/memory.h"
#include "runtime/log/writer.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(logging);

namespace vorn::log {
namespace {

using Channels = Chain<vorn_log_channel, &vorn_log_channel::link>;

constinit vorn_critsec* list_lock = nullptr;
constinit Channels channels;

vorn_result check(const vorn_log_channel* channel) {
    if (!running()) return VORN_FAIL(not_initialized);
    if (!channel) return VORN_FAIL(invalid_argument);
    return channel->type == vorn_log_channel::type_value ? ok : VORN_FAIL(wrong_handle_type);
}

bool has_mask(Package package) { return static_cast<uint16_t>(package) < id_count; }

vorn_log_options mask_for(const vorn_log_channel& channel, Package package) {
    return has_mask(package) ? channel.masks[static_cast<uint16_t>(package)].load(std::memory_order_relaxed) : 0;
}

bool takes(const vorn_log_channel& channel, Package package, vorn_log_options level) {
    return !has_mask(package) || (mask_for(channel, package) & level & log_option::levels) != 0;
}

// The channel behind `previous` (NULL: the first) that takes such a line. A channel stays in the list while somebody
// holds it, so a walk needs the lock only for each step.
ChannelRef next_taker(const vorn_log_channel* previous, Package package, vorn_log_options level) {
    const Lock held(list_lock);
    vorn_log_channel* channel = previous ? Channels::after(*previous) : channels.first();
    while (channel && !(takes(*channel, package, level) && channel->references.add_unless_zero())) {
        channel = Channels::after(*channel);
    }
    return ChannelRef(channel);
}

vorn_result deliver(vorn_log_channel& channel, Line line, const TextBuilder<>& message) {
    if (message.result() != ok) return VORN_FAIL(out_of_memory);

    line.options |= mask_for(channel, line.package) & ~log_option::levels;
    line.message = message.view();
    if (line.options & log_option::thread_column) line.thread = os::thread_id();
    return channel.asynchronous ? enqueue(channel, line) : write_now(channel, line);
}

vorn_result deliver_plain(vorn_log_channel& channel, const Line& line, const TextBuilder<>& message) {
    const vorn_result result = deliver(channel, line, message);
    channel.last_line_was_error.store(false, std::memory_order_relaxed);
    return result;
}

void describe_error(TextBuilder<>& message, vorn_result code, const char* format, va_list arguments) {
    message.printf("Error 0x%08x (%s)", code, message_text(message_of(code)));

    TextBuilder<> detail;
    detail.vprintf(format, arguments);
    if (!detail.view().empty()) message.printf(": %s", detail.c_str());
}

}  // namespace

vorn_result start_channel_list() { return vorn_critsec_create(&list_lock); }
vorn_result stop_channel_list() { return vorn_critsec_delete(std::exchange(list_lock, nullptr)); }

vorn_result write_now(vorn_log_channel& channel, const Line& line) {
    const Lock held(channel.lock);
    return channel.file.write(line);
}

void flush(vorn_log_channel& channel) {
    const Lock held(channel.lock);
    channel.file.flush();
}

void release(vorn_log_channel* channel) {
    if (!channel->references.drop()) return;

    channel->file.close();
    {
        const Lock held(list_lock);
        channels.remove(*channel);
    }
    destroy(channel);
}

}  // namespace vorn::log

using namespace vorn::log;

vorn_result vorn_log_open(vorn_log_channel** channel, const char* file_name, uint64_t max_size, bool daily,
                          bool archive, bool asynchronous, const char* header) {
    if (!running()) return VORN_FAIL(not_initialized);
    if (!channel || vorn_string_is_empty(file_name)) return VORN_FAIL(invalid_argument);

    auto opened = vorn::create_with_tail<vorn_log_channel>(vorn_string_size(file_name));
    if (!opened) return VORN_FAIL(out_of_memory);
    const char* path = vorn::copy_terminated(vorn::tail(opened.get()), file_name);
    VORN_TRY(opened->file.open(path, {.max_size = max_size, .daily = daily, .archive = archive}, header));
    opened->asynchronous = asynchronous && start_writer() == vorn::ok;

    const vorn::Lock held(list_lock);
    channels.push_front(*opened);
    *channel = opened.take();
    return vorn::ok;
}

vorn_result vorn_log_close(vorn_log_channel* channel) {
    if (!channel) return vorn::ok;
    VORN_TRY(check(channel));
    release(channel);
    return vorn::ok;
}

vorn_result vorn_log_enable_package(vorn_log_channel* channel, uint16_t package, vorn_log_options mask) {
    VORN_TRY(check(channel));

    for (uint16_t id = 0; id < id_count; ++id) {
        if (selects(package, id)) channel->masks[id] = mask;
    }
    enable_reports(package, mask);
    return vorn::ok;
}

vorn_result vorn_log_disable_package(vorn_log_channel* channel, uint16_t package) {
    VORN_TRY(check(channel));

    wait_for_queued_lines();
    for (uint16_t id = 0; id < id_count; ++id) {
        const bool selected = application_ids.holds(id) ? id == package : selects(package, id);
        if (selected) channel->masks[id] = 0;
    }
    return vorn::ok;
}

vorn_result vorn_log_channel_is_enabled(vorn_log_channel* channel, bool* enabled) {
    VORN_TRY(check(channel));
    if (!enabled) return VORN_FAIL(invalid_argument);

    *enabled = std::ranges::any_of(channel->masks, [](const auto& mask) { return mask != 0; });
    return vorn::ok;
}

vorn_result vorn_log_write(vorn_log_channel* channel, uint16_t package, vorn_log_options level, uint32_t line,
                           const char* source, const char* format, va_list arguments) {
    if (!running()) return vorn::ok;
    if (!level_text(level) || package > UINT8_MAX) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(channel));

    const auto id = static_cast<vorn::Package>(package);
    if (!takes(*channel, id, level)) return vorn::ok;

    vorn::TextBuilder<> message;
    message.vprintf(format, arguments);
    return deliver_plain(*channel, {id, level, line, source}, message);
}

vorn_result vorn_log_write_error_to(vorn_log_channel* channel, uint32_t line, const char* source, vorn_result code,
                                    const char* format, va_list arguments) {
    const vorn::Package package = vorn::package_of(code);
    if (code == vorn::ok || check(channel) != vorn::ok || !takes(*channel, package, vorn::log_level::error))
        return code;

    vorn::TextBuilder<> message;
    describe_error(message, code, format, arguments);
    deliver(*channel, {package, vorn::log_level::error, line, source}, message);
    if (!channel->last_line_was_error.exchange(true)) wait_for_queued_lines();
    return code;
}

void vorn_log_dispatch(uint32_t line, const char* source, uint32_t level, uint32_t code, const char* format, ...) {
    const vorn::Package package = vorn::package_of(code);
    ChannelRef channel = next_taker(nullptr, package, level);
    if (!channel) return;

    vorn::TextBuilder<> message;
    va_list arguments;
    va_start(arguments, format);
    message.vprintf(format, arguments);
    va_end(arguments);

    for (; channel; channel = next_taker(channel.get(), package, level)) {
        deliver_plain(*channel, {package, level, line, source}, message);
    }
}
