// The stand-in for the online service: an HTTP server on 127.0.0.1 that answers from the XML files of its data folder,
// or as a test has scripted it, and keeps every request it got. It serves content:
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
//     gets a RESPONSES document with a RESPONSE for each REQUEST, by IDENT, in the order of the requests. The answer
//     is compressed and enciphered for the client's key (from X-VX-Encryption-Accept) the way the request was.
//
// Each REQUEST is answered by the first of these that knows it:
//
//   1. a scripted answer for its IDENT;
//   2. <folder>/query.xml, whose <answer cmd="LOOKUP" code="10000">children</answer> elements give the first answer
//      for a command;
//   3. the catalogue: every file <folder>/*.xml whose root is <catalogue> (standins/service/catalogue/ holds the
//      made-up one), with records such as
//
//        <record toc="150 14000 29000">
//          <ALBUM><TUI><ID>..</ID><TAG>..</TAG></TUI><REV><LEVEL>..</LEVEL><TAG>..</TAG></REV>...</ALBUM>
//          <link><XID DATASOURCE="vx-content" DATATYPE="cover"><IDSTR>..</IDSTR><TOKEN>..</TOKEN></XID></link>
//          <extra>children</extra>
//        </record>
//        <answer fingerprint="the DATA" code="10001">children</answer>
//
//      It answers LOOKUP by TOC (albums and DVD_SETs by their toc), by TUI (an object, or the album of a track),
//      TV grids by their channels' TUIs (a grid record names its channel), and by a chained input (INPUT_LOCATOR/IDENT
//      names an earlier request of the same document, whose answer gives the TUIs: none, or several without OPTION
//      ALLOW_MULTIPLE, is CODE 50002); SEARCH by the FRAGMENT of every SEARCHTERM, for the object that PRESET names
//      (albums without one), and as suggestions for a "-SUGGEST-1" preset; LINK and EXTRA from the record's link and
//      extra children; fingerprints from the answer elements. Matches are listed in ALBUM_MATCH/ALBUM_LOCATOR,
//      DVD_MATCH/DVD_LOCATOR, SEARCH_MATCH/MATCH_LOCATOR or MATCH/MATCH_LOCATOR, each with the object's TUI and an
//      XPATH counted from 1 ("/ALBUM(1)/TRACK(2)"), followed by the objects. CODE 10001 is one match, 10002 several
//      exact ones, 10003 several found by text, 10004 none, and 10005 a request whose REV LEVEL and TAG are those of
//      the one object it finds. A link for one input is CODE 10000 with the link children; for several, and extra data,
//      each object's TUI with its children;
//   4. <folder>/lists/*.xml, whose root is <lists>, hold the lists and correlation lists that LIST requests fetch
//      (standins/service/catalogue/lists/ holds the made-up ones of every locale group), as the service writes them:
//
//        <LIST NAME="MOODS-VX-DEFAULT" ID="77" LANG="1" REV="2"><ITEM ID="10"><DISPLAY>..</DISPLAY></ITEM>...</LIST>
//
//      A LIST request names the list by TYPE and the revision it holds by REV LEVEL; the document's FORMAT LANG is
//      the language. The newest revision of that name in that language (a LIST without LANG serves every language)
//      is CODE 10000 with the LIST when it is newer than the one held; otherwise, and for a name it does not have,
//      CODE 10004 with no LIST;
//   5. SUBMIT keeps the DATA (or ALBUM) as a submission: chunks (MULTIPART ID, ORD, COUNT) wait until their
//      set is whole and are joined in order. A chunk holds at most 0x100000 bytes, the first up to three bytes more
//      for each chunk after it; a larger one, or a chunk out of its set, is CODE 50004;
//   6. REGISTER, HELLO and NOOP have answers of their own; anything else is CODE 20000.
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
    std::string document;                                // a query's REQUESTS document as the stand-in read it
    std::multimap<std::string, std::string> parameters;  // the target's query, its names and values decoded
};

// What a SUBMIT handed over: its DATA's TYPE, ENCODING and text (a chunked one whole), or "ALBUM" and the element.
struct Submission {
    std::string type;
    std::string encoding;
    std::string data;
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
    // Serves only the lists and correlation lists up to that revision, as if the later ones were not published yet.
    void publish_lists_up_to(unsigned revision);
    // The stand-in's public key, as it announces it.
    std::string public_key() const;
    std::vector<SeenRequest> requests() const;
    // The submits received whole, in the order in which they became whole.
    std::vector<Submission> submissions() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace mervo::standin
