#include "runtime/log/writer.h"

#include "runtime/core/memory.h"
#include "runtime/core/thread.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(logging);

namespace vorn::log {
namespace {

constexpr int32_t background_priority = -1;
constexpr int32_t awaited_priority = 1;

// The message and the source's name lie behind the record.
struct vorn_log_queued_line {
    ChannelRef channel;
    Line line;
    Link<vorn_log_queued_line> link;
};
using Lines = Chain<vorn_log_queued_line, &vorn_log_queued_line::link>;

// On the stack of a thread that waits for the lines ahead of it.
struct Waiter {
    os::Event served;
    Link<Waiter> link;
};

struct Work {
    Lines lines;
    Chain<Waiter, &Waiter::link> waiters;
    bool stopping = false;

    bool empty() const { return lines.empty() && waiters.empty(); }
};

constinit vorn_critsec* queue_lock = nullptr;
constinit Work queue;
constinit std::atomic<vorn_thread_record*> thread = nullptr;
constinit vorn_event* work_arrived = nullptr;

// Lines from their queuing until their file has been flushed.
constinit std::atomic<uint64_t> outstanding = 0;

Work take_work() {
    const Lock held(queue_lock);
    return std::move(queue);
}

// Writes lines and flushes each of their files once, later.
class Batch {
public:
    void write(Lines& lines) {
        while (Owned<vorn_log_queued_line> queued{lines.pop_front()}) {
            write_now(*queued->channel, queued->line);
            ++written_;
            if (!std::exchange(queued->channel->awaits_flush, true)) first_of_each_channel_.push_back(*queued.take());
        }
    }

    void finish() {
        while (const Owned<vorn_log_queued_line> kept{first_of_each_channel_.pop_front()}) {
            flush(*kept->channel);
            kept->channel->awaits_flush = false;
        }
        outstanding -= std::exchange(written_, 0);
    }

private:
    Lines first_of_each_channel_;  // they hold the channels open for the flush
    uint64_t written_ = 0;
};

void run_writer(void*) {
    // The callback might need a lock of a thread that is waiting for this one.
    const PostponeMemoryWarning postponed;

    for (Batch batch;;) {
        Work work = take_work();
        const bool ran_dry = work.empty();
        batch.write(work.lines);
        if (ran_dry || !work.waiters.empty()) batch.finish();
        while (Waiter* waiter = work.waiters.pop_front()) waiter->served.signal();

        if (!ran_dry) continue;
        if (work.stopping) return;
        vorn_event_wait(work_arrived, forever);
    }
}

}  // namespace

vorn_result start_queue() { return vorn_critsec_create(&queue_lock); }
vorn_result stop_queue() { return vorn_critsec_delete(std::exchange(queue_lock, nullptr)); }

vorn_result start_writer() {
    const PostponeMemoryWarning postponed;
    const Lock held(queue_lock);
    if (thread) return ok;

    if (!work_arrived) VORN_TRY(vorn_event_create(&work_arrived, false, false));
    queue.stopping = false;
    vorn_thread_record* started = nullptr;
    VORN_TRY(vorn_thread_create(run_writer, 0, nullptr, &started));
    vorn_thread_set_priority(started, background_priority);
    thread = started;
    return ok;
}

void stop_writer() {
    if (thread) {
        wait_for_queued_lines();
        {
            const Lock held(queue_lock);
            queue.stopping = true;
        }
        vorn_event_signal(work_arrived);
        vorn_thread_join(thread.exchange(nullptr), forever);
    }
    vorn_event_delete(std::exchange(work_arrived, nullptr));
}

vorn_result enqueue(vorn_log_channel& channel, const Line& line) {
    // The last stop takes the writer away, also from a channel that is left open.
    if (!thread) return write_now(channel, line);

    auto queued = create_with_tail<vorn_log_queued_line>(line.message.size() + 1 + vorn_string_size(line.source));
    if (!queued) return VORN_FAIL(out_of_memory);
    char* message = copy_terminated(tail(queued.get()), line.message);
    queued->line = line;
    queued->line.message = {message, line.message.size()};
    if (line.source) queued->line.source = copy_terminated(message + line.message.size() + 1, line.source);
    channel.references.add();
    queued->channel.reset(&channel);

    const Lock held(queue_lock);
    if (queue.empty()) vorn_event_signal(work_arrived);
    queue.lines.push_back(*queued.take());
    ++outstanding;
    return ok;
}

void wait_for_queued_lines() {
    if (outstanding == 0) return;

    Waiter waiter;
    if (waiter.served.open(false, true) != 0) return;
    {
        const Lock held(queue_lock);
        queue.waiters.push_back(waiter);
        vorn_event_signal(work_arrived);
    }
    vorn_thread_set_priority(thread, awaited_priority);
    waiter.served.wait(forever);
    vorn_thread_set_priority(thread, background_priority);
}

}  // namespace vorn::log
