#include "service.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <mutex>
#include <thread>

#include "runtime/codec/blob.h"
#include "runtime/core/guards.h"
#include "settings.h"

namespace mervo::standin {

namespace {

// A request in proxy form names the host in its target.
constexpr char any_host[] = "(?:http://[^/]*)?";
constexpr size_t worker_threads = 64;

// The body as an encoded blob, compressed and enciphered under the content key.
std::string encoded(const std::string& plain) {
    void* blob = nullptr;
    uint64_t size = 0;
    const uint8_t flags = vorn::blob_flag::enciphered | vorn::blob_flag::compressed;
    if (vorn_dataencode_encode(plain.data(), plain.size(), &blob, &size, flags, vorn::settings::content_key.data(),
                               vorn::settings::content_key.size()) != 0) {
        return {};
    }
    const vorn::Block<void> owned(blob);
    return {static_cast<const char*>(blob), size};
}

}  // namespace

struct Service::State {
    std::string folder;
    httplib::Server server;
    std::thread listener;
    int port = 0;
    mutable std::mutex lock;
    std::map<std::string, ContentAnswer> scripted;
    std::vector<SeenRequest> requests;
    bool data_encode_started = false;

    void note(const httplib::Request& request) {
        SeenRequest seen{.method = request.method, .target = request.target, .headers = {}, .body = request.body};
        for (const auto& [name, value] : request.headers) seen.headers[name] = value;
        const std::lock_guard held(lock);
        requests.push_back(std::move(seen));
    }

    // The scripted answer, or that of content.xml, or 404.
    ContentAnswer content_for(const std::string& id) const {
        {
            const std::lock_guard held(lock);
            if (const auto found = scripted.find(id); found != scripted.end()) return found->second;
        }
        pugi::xml_document document;
        if (document.load_file((folder + "/content.xml").c_str())) {
            for (const pugi::xml_node item : document.child("content").children("item")) {
                if (id != item.attribute("id").value()) continue;
                return {.status = item.attribute("status").as_int(200),
                        .body = item.text().get(),
                        .location = item.attribute("location").value(),
                        .encoded = item.attribute("encoded").as_bool()};
            }
        }
        return {.status = 404, .body = "not found", .location = {}, .encoded = false};
    }

    void serve_content(const httplib::Request& request, httplib::Response& response) {
        note(request);
        const ContentAnswer answer = content_for(request.get_param_value("id"));
        response.status = answer.status;
        if (!answer.location.empty()) response.set_header("Location", answer.location);
        response.set_content(answer.encoded ? encoded(answer.body) : answer.body, "application/octet-stream");
    }
};

Service::Service(std::string data_folder) : state_(std::make_unique<State>()) {
    state_->folder = std::move(data_folder);
    httplib::Server& server = state_->server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(SIZE_MAX);
    server.new_task_queue = [] { return new httplib::ThreadPool(worker_threads); };
    server.Get(std::string(any_host) + "/content",
               [this](const httplib::Request& request, httplib::Response& response) {
                   state_->serve_content(request, response);
               });
}

Service::~Service() { stop(); }

bool Service::start(uint16_t port) {
    if (!state_->data_encode_started) state_->data_encode_started = vorn_dataencode_initialize() == 0;
    httplib::Server& server = state_->server;
    state_->port =
        port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (state_->port <= 0) return false;
    // The socket listens already: connections wait until the thread accepts them.
    state_->listener = std::thread([&server] { server.listen_after_bind(); });
    return true;
}

void Service::stop() {
    if (state_->listener.joinable()) {
        state_->server.stop();
        state_->listener.join();
    }
    if (std::exchange(state_->data_encode_started, false)) vorn_dataencode_shutdown();
}

uint16_t Service::port() const { return static_cast<uint16_t>(state_->port); }

std::string Service::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void Service::script_content(const std::string& id, ContentAnswer answer) {
    const std::lock_guard held(state_->lock);
    state_->scripted[id] = std::move(answer);
}

std::vector<SeenRequest> Service::requests() const {
    const std::lock_guard held(state_->lock);
    return state_->requests;
}

}  // namespace mervo::standin
