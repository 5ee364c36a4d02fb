#include "runtime/xml/parser.h"

#include <string>
#include <vector>

#include "recorder.h"
#include "runtime/core/thread.h"
#include "support/fixture.h"
#include "support/reports.h"
#include "support/source.h"

namespace {

using support::rest_of;
using support::source_of;
using support::XmlRecorder;
using testing::ElementsAre;

struct XmlParser : support::Fixture {
    XmlParser() : Fixture({vorn::steps::xml, vorn::steps::stream, vorn::steps::threads}) {}

    static void expect_parse(const std::string& document, const std::string& events, vorn_result from_buffer,
                             vorn_result from_stream) {
        SCOPED_TRACE(document.substr(0, 100));
        // Without a NUL behind it, so that the address sanitizer sees a read past the end.
        const std::vector<char> bytes(document.begin(), document.end());
        XmlRecorder buffer, stream;
        EXPECT_RESULT(buffer.parse({bytes.data(), bytes.size()}), from_buffer);
        EXPECT_EQ(buffer.events, events);
        EXPECT_RESULT(stream.parse(source_of(document, 3).get()), from_stream);
        EXPECT_EQ(stream.events, events);
    }
};

std::string repeated(const std::string& text, size_t times) {
    std::string all;
    while (times--) all += text;
    return all;
}

TEST_F(XmlParser, ReportsTheEventsOfItsDialect) {
    const struct {
        const char *document, *events;
    } cases[] = {
        {R"(<r a="1">t<c/></r>)", "<r|a=1|'t'|<c|c/>|r>|"},
        {"<a></a>", "<a|a>|"},
        {R"(<1_a x="" y = z v="<'&amp;>"/>)", "<1_a|x=|y=z|v=<'&amp;>|1_a/>|"},
        {"<a> \t\r\n hi \"&lt;\"> \xC3\xA9  </a>", "<a|'hi \"&lt;\"> \xC3\xA9  '|a>|"},
        {"< a\v\f>\n <b>1</ b >x y</a>", "<a|<b|'1'|b>|'x y'|a>|"},
        {" <?xml version=\"1.0\"?>\n<!-- - -a- --><r<!----> k=v><!--->--></r>", "<r|k=v|r>|"},
        {"<r/> . <junk", "<r|r/>|"},
        // Behind "/>" or a comment, content is read as tokens.
        {R"(<a><b/>hi there "x, y"</a>)", "<a|<b|b/>|'hi'|'there'|'x, y'|a>|"},
        {"<a>1 2<!---->3 4</a>", "<a|'1 2'|'3'|'4'|a>|"},
        // Two names of one hash.
        {"<bmtvuxq></hlwrtwc>", "<bmtvuxq|hlwrtwc>|"},
    };
    for (const auto& [document, events] : cases) expect_parse(document, events, 0, 0);
}

TEST_F(XmlParser, RefusesWhatIsOutsideItsDialect) {
    const struct {
        const char *document, *events;
        vorn_result result;
    } cases[] = {
        {"text<r/>", "", 0x900C0120},
        {"\xEF\xBB\xBF<r/>", "", 0x900C0120},
        {"<?XML version=\"1.0\"?><r/>", "", 0x900C0120},
        {"<?xml a=\"?\"?><r/>", "", 0x900C0120},
        {"<?xml?>text<r/>", "", 0x900C0120},
        {"<?xml?><?xml?><r/>", "", 0x900C0121},
        {"</r>", "", 0x900C0120},
        {"<>", "", 0x900C0120},
        {"<\"\"/>", "", 0x900C0120},
        {"<\"x y\"/>", "", 0x900C0121},
        {"<!DOCTYPE r><r/>", "", 0x900C000B},
        {"<r><![CDATA[x]]></r>", "<r|", 0x900C000B},
        {"<!-x--><r/>", "", 0x900C0120},
        {"<!-- -- --><r/>", "", 0x900C0120},
        {"<a-b/>", "<a|", 0x900C0121},
        {"<a:b/>", "<a|", 0x900C0121},
        {"<\xC3\xA9/>", "", 0x900C0121},
        {"<r a='1'/>", "<r|", 0x900C0121},
        {"<r a/>", "<r|", 0x900C0120},
        {"<r a=/>", "<r|", 0x900C0120},
        {"<r \"\"=\"1\"/>", "<r|", 0x900C0120},
        {"<r \"k\"=\"1\"/>", "<r|", 0x900C0121},
        {"<a></\"a\">", "<a|", 0x900C0121},
        {"<r/ >", "<r|", 0x900C0120},
        {"<a><b/>hi.</a>", "<a|<b|b/>|'hi'|", 0x900C0121},
        {"<a><b/>\"\"</a>", "<a|<b|b/>|", 0x900C0120},
        {"<a><b/>></a>", "<a|<b|b/>|", 0x900C0120},
        {"<a>x</b>", "<a|'x'|", 0x900C0120},
        {"<a><b></a></b>", "<a|<b|", 0x900C0120},
        {"<a></a x>", "<a|", 0x900C0120},
    };
    for (const auto& [document, events, result] : cases) expect_parse(document, events, result, result);
}

TEST_F(XmlParser, CutDocumentFailsInABufferAndEndsInAStream) {
    const std::string document = R"( <?xml v="1"?><root key="value" k=v><empty/><e>text</e> </root>)";
    const std::string all_events = "<root|key=value|k=v|<empty|empty/>|<e|'text'|e>|root>|";
    for (size_t length = 1; length < document.size(); ++length) {
        XmlRecorder cut;
        cut.parse(document.substr(0, length));
        EXPECT_TRUE(all_events.starts_with(cut.events)) << cut.events;
        expect_parse(document.substr(0, length), cut.events, 0x900C0120, 0);
    }
    expect_parse("<a><b>text", "<a|<b|", 0x900C0120, 0);

    for (const vorn_result end : {0u, 0x10160049u}) {
        XmlRecorder empty;
        EXPECT_OK(empty.parse(source_of("", 1, end).get()));
        EXPECT_EQ(empty.events, "");
    }
}

TEST_F(XmlParser, CutCommentFailsEverywhere) {
    const std::string comment = "<!-- a - b -->";
    for (size_t length = 2; length < comment.size(); ++length) {
        expect_parse("<r>" + comment.substr(0, length), "<r|", 0x900C0122, 0x900C0122);
    }
}

TEST_F(XmlParser, NestingEndsAt512Levels) {
    const std::string opened = repeated("<a|", 512);
    expect_parse(repeated("<a>", 512) + repeated("</a>", 512), opened + repeated("a>|", 512), 0, 0);
    expect_parse(repeated("<a>", 512) + "<a/>" + repeated("</a>", 512), opened, 0x900C0120, 0x900C0120);
    expect_parse(repeated("<a>", 100'000), opened, 0x900C0120, 0x900C0120);
}

TEST_F(XmlParser, DeepestDocumentFitsASmallStack) {
    const auto parse = [](void* recorder) {
        EXPECT_OK(static_cast<XmlRecorder*>(recorder)->parse(repeated("<a>", 512) + repeated("</a>", 512)));
    };
    XmlRecorder recorder;
    vorn_thread_record* thread = nullptr;
    ASSERT_OK(vorn_thread_create(parse, 32 * 1024, &recorder, &thread));
    ASSERT_OK(vorn_thread_join(thread, UINT32_MAX));
    EXPECT_EQ(recorder.count, 1024u);
}

TEST_F(XmlParser, TokensSurviveTheRefillsOfAStream) {
    // The blanks move the end of the first read over every byte of the element.
    const std::string element = R"(<name key="value" k=v><!-- - --><empty a="1"/>word<b>some text</b></name>)";
    for (size_t shift = 0; shift <= element.size(); ++shift) {
        expect_parse("<r>" + std::string(4096 - 3 - shift, ' ') + element + "</r>",
                     "<r|<name|key=value|k=v|<empty|a=1|empty/>|'word'|<b|'some text'|b>|name>|r>|", 0, 0);
    }

    const std::string big = repeated("0123456789", 2000);
    expect_parse("<" + big + " k=\"" + big + "\">" + big + "</" + big + ">",
                 "<" + big + "|k=" + big + "|'" + big + "'|" + big + ">|", 0, 0);
}

TEST_F(XmlParser, MemoryOfAStreamParseDoesNotGrowWithTheDocument) {
    const auto stream = source_of("<r>" + repeated("<e k=\"v\">text</e>", 20'000) + "</r>");
    const uint64_t before = support::allocator::requests();
    XmlRecorder recorder;
    EXPECT_OK(recorder.parse(stream.get()));
    EXPECT_EQ(recorder.count, 80'002u);
    EXPECT_EQ(support::allocator::requests() - before, 1u);
}

TEST_F(XmlParser, StreamGoesOnBehindTheRootOrTheTokenThatStoppedTheParse) {
    const std::string behind = "<next/>" + std::string(10'000, '.');
    const char* rests[] = {
        R"( a="1" b=two><e/> text </r>)",
        " b=two><e/> text </r>",
        "><e/> text </r>",
        "/> text </r>",
        " text </r>",
        " </r>",
        "",
    };
    for (size_t event = 1; event <= std::size(rests); ++event) {
        const auto stream = source_of(R"(<r a="1" b=two><e/> text </r>)" + behind, 7);
        EXPECT_RESULT((XmlRecorder{.stop_at = event, .answer = 0x101601A0}.parse(stream.get())), 0x101601A0);
        EXPECT_EQ(rest_of(stream.get()), rests[event - 1] + behind) << event;
    }

    const auto stream = source_of("<a/><b>x</b>\n");
    XmlRecorder recorder;
    EXPECT_OK(recorder.parse(stream.get()));
    EXPECT_EQ(recorder.events, "<a|a/>|");
    EXPECT_OK(recorder.parse(stream.get()));
    EXPECT_EQ(recorder.events, "<a|a/>|<b|'x'|b>|");
    EXPECT_EQ(rest_of(stream.get()), "\n");
}

TEST_F(XmlParser, CallbackStopsTheParseWithItsResultOrWithSuccessForTheEndOfData) {
    for (const auto& [answer, result] : {std::pair(0x90110002u, 0x90110002u), {5, 5}, {0x90110049, 0}}) {
        XmlRecorder recorder{.stop_at = 2, .answer = answer};
        EXPECT_RESULT(recorder.parse("<r><a/><b/></r>"), result);
        EXPECT_EQ(recorder.events, "<r|<a|");
    }
}

TEST_F(XmlParser, FailedReadIsAnsweredUnchanged) {
    for (const char* head : {"", "<?xml", "<r>", "<r k=\"", "<r><!--"}) {
        const auto stream = source_of(head + std::string(5000, ' '), 100, 0x9004008D);
        EXPECT_RESULT(XmlRecorder().parse(stream.get()), 0x9004008D) << head;
    }
}

TEST_F(XmlParser, LackOfMemoryNeverLeavesASilentHoleInTheStream) {
    const std::string behind(9000, '.');
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        const auto stream = source_of("<r k=\"" + std::string(5000, 'v') + "\"" + behind);
        if (!stream) return;
        const vorn_result result = XmlRecorder{.stop_at = 2, .answer = 0x101601A0}.parse(stream.get());
        if (refusal.happened()) {
            EXPECT_THAT(result, testing::AnyOf(0x900C0002, 0x90220002));
        } else {
            EXPECT_EQ(rest_of(stream.get()), behind);
        }
    });
}

TEST_F(XmlParser, ChecksItsArgumentsAndOnlyTheStreamParseRunsWithoutThePackage) {
    XmlRecorder recorder;
    const auto record = XmlRecorder::record;
    EXPECT_RESULT(vorn_xml_parse_buffer(nullptr, 4, record, &recorder), 0x900C0001);
    EXPECT_RESULT(vorn_xml_parse_buffer("<r/>", 0, record, &recorder), 0x900C0001);
    EXPECT_RESULT(vorn_xml_parse_buffer("<r/>", 4, nullptr, &recorder), 0x900C0001);
    EXPECT_RESULT(vorn_xml_parse_string(nullptr, record, &recorder), 0x900C0001);
    EXPECT_RESULT(vorn_xml_parse_string("", record, &recorder), 0x900C0001);
    EXPECT_RESULT(vorn_xml_parse_stream(nullptr, record, &recorder), 0x900C0001);
    EXPECT_RESULT(vorn_xml_parse_stream(source_of("<r/>").get(), nullptr, &recorder), 0x900C0001);

    ASSERT_OK(vorn_xml_shutdown());
    EXPECT_RESULT(recorder.parse("<r/>"), 0x900C0007);
    EXPECT_RESULT(vorn_xml_parse_string("<r/>", record, &recorder), 0x900C0007);
    EXPECT_OK(recorder.parse(source_of("<r/>").get()));
    EXPECT_EQ(recorder.events, "<r|r/>|");
    ASSERT_OK(vorn_xml_initialize());
}

TEST_F(XmlParser, LogsItsMetricsAndItsFailures) {
    support::Reports reports;
    const auto metrics = [](const char* end) {
        return testing::AllOf(testing::StartsWith("vorn_xml_glue.cpp: CNT| "), testing::EndsWith(end));
    };
    XmlRecorder recorder;

    EXPECT_OK(vorn_xml_parse_string("<r/>", XmlRecorder::record, &recorder));
    EXPECT_THAT(reports.take(), ElementsAre(metrics("|xml parse str|5|0x00000000|")));

    recorder.parse("<r.>");
    EXPECT_THAT(reports.take(), ElementsAre(metrics("|xml parse buf|4|0x900C0121|"), "vorn_xml_glue.cpp: 0x900C0121"));

    recorder.parse(source_of("<r.>").get());
    EXPECT_THAT(reports.take(), ElementsAre("vorn_xml_glue.cpp: 0x900C0121"));
}

}  // namespace
