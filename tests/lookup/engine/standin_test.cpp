// What the stand-in service receives whole from the engine: chunked submits and statistics uploads.
#include <string>

#include "fixture.h"
#include "mervo/stats.h"
#include "sqlite_provider.h"

namespace {

using StandIn = support::Lookups;

// Runs real submits through the engine and looks at what the test service received. One test sends
// text too long for a single chunk, then counts the documents and compares the joined submission;
// the other records a scenario with one event, uploads it and reads the submission that comes of
// it.
TEST_F(StandIn, AChunkedSubmitArrivesWholeWithItsCharactersIntact) {
    // Three chunks of three-byte characters: every cut falls on a character.
    std::string data;
    // 700000 characters of 3 bytes make 2,100,000 bytes. A cut inside a character would damage the
    // text and show in the comparison at the end.
    for (int i = 0; i < 700000; ++i) data += "\xE2\x82\xAC";
    const mervo_lookup_handle submit = make();
    ASSERT_OK(run(submit, "mervo_lookup_type_submit", "SBMT",
                  {{"mervo_lookup_data_opaque_data", data.c_str()}, {"mervo_lookup_data_type", "NOTES"}}));

    int chunks = 0;
    // Each chunk travels as a document of its own and is recognised by its MULTIPART element.
    for (const std::string& document : documents()) chunks += document.find("<MULTIPART>") != std::string::npos;
    EXPECT_EQ(chunks, 3);
    const auto submissions = service.submissions();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].type, "NOTES");
    // Compared with == inside EXPECT_TRUE, so that a failure prints the size and not two strings
    // of two megabytes.
    EXPECT_TRUE(submissions[0].data == data) << submissions[0].data.size() << " bytes arrived";
}

TEST_F(StandIn, AStatisticsUploadArrivesAsOneSubmit) {
    // Keeps the statistics database in the test's own folder; the setting is global and is taken
    // back below.
    mervo_storage_sqlite_set_folder(where());
    const auto* stats = fetch<mervo_stats_interface>(MERVO_STATS_INTERFACE);
    const char* scenario_id = nullptr;
    mervo_stats_record scenario = nullptr;
    ASSERT_OK(stats->scenario_begin(user, &scenario_id, &scenario));
    mervo_stats_record event = nullptr;
    ASSERT_OK(stats->event_begin(user, scenario_id, "lookup", "album", &event));
    ASSERT_OK(stats->event_set(event, "DURATION", "9.5"));
    // The event is ended and freed before its scenario, and the upload follows once both are
    // closed.
    ASSERT_OK(stats->event_end(event));
    ASSERT_OK(stats->event_free(event));
    ASSERT_OK(stats->scenario_end(scenario));
    ASSERT_OK(stats->scenario_free(scenario));

    EXPECT_OK(stats->upload(user, 1, nullptr, nullptr));
    give_back(stats);
    mervo_storage_sqlite_set_folder(nullptr);

    const auto submissions = service.submissions();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].type, "CLIENTSTATS");
    EXPECT_EQ(submissions[0].encoding, "PREDEF-ENTITY");
    EXPECT_NE(submissions[0].data.find("DURATION=\"9.5\""), std::string::npos) << submissions[0].data;
}

}  // namespace
