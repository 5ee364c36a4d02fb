#include "service.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "catalogue.h"
#include "lists.h"
#include "runtime/codec/blob.h"
#include "runtime/codec/compression.h"
#include "runtime/core/guards.h"
#include "service/crypt/crypt.h"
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

// Submitted data travels in chunks of at most this size. The client moves a cut to the next character boundary, so
// the first chunk may pass it by a character of up to three bytes for each chunk after it.
constexpr size_t chunk_bytes = 0x100000;
constexpr size_t character_bytes = 3;
constexpr unsigned refused_submit = 50004;

// The service's cipher: the client must speak it too.
constexpr char cipher[] = "vx-crypt-4";
constexpr uint32_t cipher_version = 2;

// A block of the library's heap as bytes; empty for a failure.
std::string taken(vorn_result result, void* block, uint64_t size) {
    const vorn::Block<void> owned(block);
    if (result != 0) return {};
    return {static_cast<const char*>(block), size};
}

// The value of a parameter in "method; name=value; ...", when it is there.
std::optional<std::string> parameter(const std::string& header, const std::string& name) {
    std::istringstream parts(header);
    std::string part;
    std::getline(parts, part, ';');
    while (std::getline(parts, part, ';')) {
        const size_t equals = part.find('=');
        if (equals == std::string::npos) continue;
        const auto trim = [](std::string text) {
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        };
        if (trim(part.substr(0, equals)) == name) return trim(part.substr(equals + 1));
    }
    return std::nullopt;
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
    bool crypt_started = false;
    std::map<std::string, QueryAnswer> scripted_queries;
    std::optional<std::string> scripted_accept;
    unsigned published_revision = std::numeric_limits<unsigned>::max();
    std::string public_key;
    std::string private_key;
    unsigned users = 0;
    // The chunks of each submit still incomplete, by chunk id: the count it announced and the chunks by ord.
    struct Chunks {
        unsigned count = 0;
        std::map<unsigned, std::string> parts;
        Submission submission;
    };
    std::map<std::string, Chunks> chunks;
    std::vector<Submission> submissions;

    bool make_keys() {
        char *public_text = nullptr, *private_text = nullptr;
        if (vorn_crypt_generate_keypair(cipher, cipher_version, &public_text, &private_text) != 0) return false;
        public_key = taken(0, public_text, std::strlen(public_text));
        private_key = taken(0, private_text, std::strlen(private_text));
        return true;
    }

    // The REQUESTS document of a post, or empty when it cannot be read.
    std::string document_of(const httplib::Request& request) const {
        std::string body = request.body;
        const std::string encryption = request.get_header_value("X-VX-Encryption");
        if (parameter(encryption, "key")) {
            void* plain = nullptr;
            uint64_t size = 0;
            const uint32_t version = std::stoul(parameter(encryption, "version").value_or("0"));
            const vorn_result result = vorn_crypt_decrypt(cipher, version, private_key.data(), private_key.size(),
                                                          body.data(), body.size(), &plain, &size);
            body = taken(result, plain, size);
        }
        if (!body.empty() && request.get_header_value("X-VX-Compression").starts_with("vx-zip")) {
            void* plain = nullptr;
            uint64_t size = 0;
            const vorn_result result =
                vorn_compression_decompress(vorn::vx_zip_method, body.data(), body.size(), &plain, &size);
            body = taken(result, plain, size);
        }
        return body;
    }

    // The scripted answer for the ident, or query.xml's for the command, or the catalogue's, or a built-in one.
    QueryAnswer answer_for(const std::string& ident, const pugi::xml_node& request, const Catalogue& catalogue,
                           const ListShelf& shelf, const std::string& language,
                           const std::map<std::string, QueryAnswer>& earlier) {
        const std::string command = request.attribute("CMD").value();
        {
            const std::lock_guard held(lock);
            if (const auto found = scripted_queries.find(ident); found != scripted_queries.end()) return found->second;
        }
        pugi::xml_document document;
        if (document.load_file((folder + "/query.xml").c_str())) {
            for (const pugi::xml_node answer : document.child("query").children("answer")) {
                if (command != answer.attribute("cmd").value()) continue;
                std::ostringstream children;
                for (const pugi::xml_node child : answer.children()) child.print(children, "", pugi::format_raw);
                return {.code = answer.attribute("code").as_uint(10000), .children = children.str()};
            }
        }
        if (QueryAnswer answer; catalogue.answer(request, earlier, answer)) return answer;
        if (QueryAnswer answer; shelf.answer(request, language, answer)) return answer;
        if (command == "SUBMIT") return submitted(request);
        if (command == "REGISTER") {
            const std::lock_guard held(lock);
            const std::string user = std::to_string(++users);
            std::string children("<USER><IDENT>u");
            children.append(user).append("</IDENT><IDENT_TAG>t").append(user).append("</IDENT_TAG></USER>");
            return {.code = 10000, .children = children};
        }
        if (command == "HELLO" || command == "NOOP") return {.code = 10000, .children = {}};
        return {.code = 20000, .children = {}};
    }

    std::string answers_to(const std::string& sent) {
        pugi::xml_document document;
        if (!document.load_string(sent.c_str())) return {};
        std::string out = "<RESPONSES>";
        const Catalogue catalogue(folder);
        unsigned published = 0;
        {
            const std::lock_guard held(lock);
            published = published_revision;
        }
        const ListShelf shelf(folder, published);
        const pugi::xml_node format = document.child("REQUESTS").child("FORMAT");
        const std::string language =
            format.attribute("LANG") ? format.attribute("LANG").value() : format.child_value("LANG");
        std::map<std::string, QueryAnswer> earlier;
        for (const pugi::xml_node request : document.child("REQUESTS").children("REQUEST")) {
            const std::string ident = request.attribute("IDENT").value();
            const QueryAnswer answer = answer_for(ident, request, catalogue, shelf, language, earlier);
            earlier[ident] = answer;
            pugi::xml_document written;
            pugi::xml_node response = written.append_child("RESPONSE");
            response.append_attribute("IDENT") = ident.c_str();
            response.append_attribute("CODE") = answer.code;
            std::ostringstream text;
            written.print(text, "", pugi::format_raw | pugi::format_no_declaration);
            std::string element = text.str();
            if (!answer.children.empty()) {
                element.resize(element.size() - 2);
                element.append(">").append(answer.children).append("</RESPONSE>");
            }
            out += element;
        }
        return out + "</RESPONSES>";
    }

    // A submit is kept whole: a chunked one once its last chunk is in, in the order of the chunks.
    QueryAnswer submitted(const pugi::xml_node& request) {
        const pugi::xml_node data = request.child("DATA");
        Submission submission{.type = data.attribute("TYPE").value(),
                              .encoding = data.attribute("ENCODING").value(),
                              .data = data.text().get()};
        if (!data) {
            const pugi::xml_node album = request.child("ALBUM");
            std::ostringstream text;
            album.print(text, "", pugi::format_raw | pugi::format_no_declaration);
            submission = {.type = album ? "ALBUM" : "", .encoding = {}, .data = album ? text.str() : ""};
        }
        const auto refused = [](const char* why) {
            return QueryAnswer{.code = refused_submit,
                               .children = std::string("<ERROR><MESSAGE>").append(why).append("</MESSAGE></ERROR>")};
        };
        const pugi::xml_node multipart = request.child("MULTIPART");
        const std::lock_guard held(lock);
        if (!multipart) {
            if (submission.data.size() > chunk_bytes) return refused("Submitted data must travel in chunks");
            submissions.push_back(std::move(submission));
            return {.code = 10000, .children = {}};
        }
        const std::string id = multipart.child_value("ID");
        const unsigned ord = multipart.child("ORD").text().as_uint();
        const unsigned count = multipart.child("COUNT").text().as_uint();
        if (id.empty() || count == 0 || ord == 0 || ord > count) return refused("Chunk out of its set");
        const size_t limit = ord == 1 ? chunk_bytes + character_bytes * (count - 1) : chunk_bytes;
        if (submission.data.size() > limit) return refused("Chunk too large");
        Chunks& set = chunks[id];
        if (set.count != 0 && set.count != count) return refused("Chunk count changed");
        set.count = count;
        set.parts[ord] = std::move(submission.data);
        if (ord == 1) set.submission = std::move(submission);
        if (set.parts.size() == count) {
            Submission whole = std::move(set.submission);
            whole.data.clear();
            for (const auto& [order, part] : set.parts) whole.data += part;
            submissions.push_back(std::move(whole));
            chunks.erase(id);
        }
        return {.code = 10000, .children = {}};
    }

    void serve_query(const httplib::Request& request, httplib::Response& response) {
        const std::string accept = request.get_header_value("X-VX-Encryption-Accept");
        std::string announced(cipher);
        announced.append("; version=2; key=").append(public_key);
        if (request.body.empty()) {
            note(request, {});
            const std::lock_guard held(lock);
            response.set_header("X-VX-Encryption-Accept", scripted_accept.value_or(announced));
            response.set_content("", "application/x-vx-message");
            return;
        }
        const std::string sent = document_of(request);
        note(request, sent);
        std::string body = answers_to(sent);
        if (sent.empty() || body.empty()) {
            response.status = 400;
            response.set_content("unreadable", "text/plain");
            return;
        }
        if (request.has_header("X-VX-Compression")) {
            void* packed = nullptr;
            uint64_t size = 0;
            const vorn_result result =
                vorn_compression_compress(vorn::vx_zip_method, body.data(), body.size(), &packed, &size);
            body = taken(result, packed, size);
            response.set_header("X-VX-Compression", vorn::vx_zip_method);
        }
        if (const auto client_key = parameter(accept, "key"); client_key && request.has_header("X-VX-Encryption")) {
            void* sealed = nullptr;
            uint64_t size = 0;
            const vorn_result result = vorn_crypt_encrypt(cipher, cipher_version, client_key->data(),
                                                          client_key->size(), body.data(), body.size(), &sealed, &size);
            body = taken(result, sealed, size);
            response.set_header("X-VX-Encryption", announced);
        }
        response.set_content(body, "application/x-vx-message");
    }

    void note(const httplib::Request& request, std::string document = {}) {
        SeenRequest seen{.method = request.method,
                         .target = request.target,
                         .headers = {},
                         .body = request.body,
                         .document = std::move(document),
                         .parameters = {request.params.begin(), request.params.end()}};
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
    server.Post(std::string(any_host) + "(?:/[^?]*)?/yelt/2.0",
                [this](const httplib::Request& request, httplib::Response& response) {
                    state_->serve_query(request, response);
                });
}

Service::~Service() { stop(); }

bool Service::start(uint16_t port) {
    if (!state_->data_encode_started) state_->data_encode_started = vorn_dataencode_initialize() == 0;
    if (!state_->crypt_started) {
        state_->crypt_started = vorn_crypt_initialize() == 0;
        if (!state_->crypt_started || vorn_compression_initialize() != 0 || !state_->make_keys()) return false;
    }
    httplib::Server& server = state_->server;
    state_->port =
        port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (state_->port <= 0) return false;
    // The socket listens already: connections wait until the thread accepts them.
    state_->listener = std::thread([&server] { server.listen_after_bind(); });
    // A stop that came before the loop runs would not end it.
    while (!server.is_running()) std::this_thread::yield();
    return true;
}

void Service::stop() {
    if (state_->listener.joinable()) {
        state_->server.stop();
        state_->listener.join();
    }
    if (std::exchange(state_->data_encode_started, false)) vorn_dataencode_shutdown();
    if (std::exchange(state_->crypt_started, false)) {
        vorn_compression_shutdown();
        vorn_crypt_shutdown();
    }
}

uint16_t Service::port() const { return static_cast<uint16_t>(state_->port); }

std::string Service::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void Service::script_content(const std::string& id, ContentAnswer answer) {
    const std::lock_guard held(state_->lock);
    state_->scripted[id] = std::move(answer);
}

void Service::script_query(const std::string& ident, QueryAnswer answer) {
    const std::lock_guard held(state_->lock);
    state_->scripted_queries[ident] = std::move(answer);
}

void Service::script_key_exchange(const std::string& accept) {
    const std::lock_guard held(state_->lock);
    state_->scripted_accept = accept;
}

void Service::publish_lists_up_to(unsigned revision) {
    const std::lock_guard held(state_->lock);
    state_->published_revision = revision;
}

std::string Service::public_key() const { return state_->public_key; }

std::vector<Submission> Service::submissions() const {
    const std::lock_guard held(state_->lock);
    return state_->submissions;
}

std::vector<SeenRequest> Service::requests() const {
    const std::lock_guard held(state_->lock);
    return state_->requests;
}

}  // namespace mervo::standin
