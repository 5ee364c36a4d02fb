// The stand-in for the online service: an HTTP server on 127.0.0.1 that answers from the XML files of its data folder,
// or as a test has scripted it, and keeps every request it got. It serves content so far:
//
//   GET /content?id=...&class=...&tag=...[&more]
//
// A scripted answer for the id wins; otherwise <folder>/content.xml says, with elements such as
//
//   <content>
//     <item id="12" class="cover">the bytes</item>               200 with the bytes
//     <item id="13" encoded="yes">the bytes</item>               200 with the bytes as an encoded blob
//     <item id="old" status="302" location="/content?id=12"/>    any status, with a Location
//   </content>
//
// and an id that is in neither is 404.
//
// It speaks the query protocol too, at POST /yelt/2.0 (or any path ending in it):
//
//   - an empty POST is the key exchange: the answer's X-VX-Encryption-Accept carries the stand-in's vx-crypt-4
//     version 2 public key;
//   - a REQUESTS document, deciphered when X-VX-Encryption names a key and inflated when X-VX-Compression says vx-zip,
//     gets a RESPONSES document with a RESPONSE for each REQUEST, by IDENT: a scripted answer for the ident wins;
//     then <folder>/query.xml, whose <answer cmd="LOOKUP" code="10000">children</answer> elements give the first
//     answer for a command; REGISTER, HELLO and NOOP have answers of their own; anything else is CODE 20000. The answer
//     is compressed and enciphered for the client's key (from X-VX-Encryption-Accept) the way the request was.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mervo::standin {

struct ContentAnswer {
    int status = 200;
    std::string body;
    std::string location;  // a Location header when not empty
    bool encoded = false;  // the body goes out as an encoded blob under the content key
};

struct SeenRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string document;  // a query's REQUESTS document as the stand-in read it
};

// The answer to one REQUEST: the children of its RESPONSE, as XML text.
struct QueryAnswer {
    unsigned code = 10000;
    std::string children;
};

class Service {
public:
    explicit Service(std::string data_folder);
    ~Service();

    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Listens on 127.0.0.1 at the port, any free one for 0, and serves on a thread of its own. False when the port is
    // taken.
    bool start(uint16_t port = 0);
    // Waits for the connections still open, up to the idle time-out of 5 s: release clients first.
    void stop();

    uint16_t port() const;
    // "http://127.0.0.1:<port>"
    std::string url() const;

    void script_content(const std::string& id, ContentAnswer answer);
    void script_query(const std::string& ident, QueryAnswer answer);
    // The X-VX-Encryption-Accept value of the key exchange's answer in place of the stand-in's key, such as one
    // without key or with a damaged one.
    void script_key_exchange(const std::string& accept);
    // The stand-in's public key, as it announces it.
    std::string public_key() const;
    std::vector<SeenRequest> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace mervo::standin
