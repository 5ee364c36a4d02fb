// The content download against the stand-in service, whose HTTP and XML are not the library's.
#include <map>
#include <string>

#include "runtime/containers/stringmap.h"
#include "service.h"
#include "service/content/content.h"
#include "support/fixture.h"
#include "support/folder.h"
#include "support/output.h"

namespace {

using mervo::standin::ContentAnswer;

struct StandIn : support::Fixture {
    StandIn() : Fixture({vorn::steps::cds}) {
        folder.write("content.xml", "<content><item id=\"filed\" class=\"cover\">from the folder</item></content>");
        EXPECT_TRUE(service.start());
        host = "127.0.0.1:" + std::to_string(service.port());
        EXPECT_OK(options.insert(vorn_cds_override_host, host.c_str()));
    }
    ~StandIn() override { service.stop(); }

    // Fetched and, as the content provider does, decoded when it is a blob.
    support::Output download(const char* id, const char* extra_name = nullptr) {
        vorn::StringMap named{vorn::container::case_sensitive};
        EXPECT_OK(named.insert("class", "cover"));
        EXPECT_OK(named.insert("id", id));
        EXPECT_OK(named.insert("tag", "AB"));
        if (extra_name) {
            EXPECT_OK(named.insert(extra_name, "v"));
        }
        vorn_cds_request* request = nullptr;
        EXPECT_OK(vorn_cds_create(&request, named.record(), "1234", nullptr, nullptr, options.record()));
        support::Output output = support::output_of([&](void** body, uint64_t* size) {
            const vorn_result fetched = vorn_cds_fetch(request, body, size);
            return fetched == 0 && *body ? vorn_cds_decode(*body, *size, body, size) : fetched;
        });
        vorn_cds_release(request);
        return output;
    }

    support::TemporaryFolder folder;
    mervo::standin::Service service{folder.path()};
    std::string host;
    vorn::StringMap options;
};

TEST_F(StandIn, ServesPlainAndEncodedContentRedirectsAndFailures) {
    service.script_content("plain", {.status = 200, .body = "picture", .location = {}, .encoded = false});
    service.script_content("sealed", {.status = 200, .body = "sealed picture", .location = {}, .encoded = true});
    service.script_content(
        "redirect", {.status = 302, .body = {}, .location = service.url() + "/content?id=plain", .encoded = false});
    service.script_content("broken", {.status = 500, .body = "oops", .location = {}, .encoded = false});

    EXPECT_EQ(download("plain"), (support::Output{0, "picture"}));
    EXPECT_EQ(download("sealed"), (support::Output{0, "sealed picture"}));
    EXPECT_EQ(download("redirect"), (support::Output{0, "picture"}));
    EXPECT_EQ(download("filed"), (support::Output{0, "from the folder"}));
    EXPECT_EQ(download("absent"), (support::Output{0x10150003, ""}));
    EXPECT_EQ(download("broken"), (support::Output{0x90150086, ""}));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[0].target, "/content?id=plain&class=cover&tag=AB");
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "VORN_CDS 3.06.1.3084");
}

// Ids that differ only in what a loose encoding would merge each find their own content, and an extra value's name
// arrives whole.
TEST_F(StandIn, EachIdAndValueReadsBackExactly) {
    const std::string ids[] = {"a&b", "a%26b", "a+b", "a b", "a=b#c", "caf\xC3\xA9"};
    for (const std::string& id : ids) {
        service.script_content(id, {.status = 200, .body = "for " + id, .location = {}, .encoded = false});
    }
    for (const std::string& id : ids) EXPECT_EQ(download(id.c_str()), (support::Output{0, "for " + id})) << id;

    EXPECT_EQ(download("a&b", "n=1&x"), (support::Output{0, "for a&b"}));
    const std::multimap<std::string, std::string> expected = {
        {"id", "a&b"}, {"class", "cover"}, {"tag", "AB"}, {"n=1&x", "v"}};
    EXPECT_EQ(service.requests().back().parameters, expected);
}

}  // namespace
