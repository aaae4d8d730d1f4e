// The movie's calls to its host: each name reaches its action with its
// arguments read, a call with too few arguments or an unknown name does
// nothing.

#include "FlashXml.h"
#include "IWhiteboardMovieSink.h"
#include "WhiteboardMovieCalls.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes each action as one line: its name and what it read.
class RecordingSink : public IWhiteboardMovieSink
{
public:
    // In the order the actions ran, which is how one OnWBChange call with three records can be
    // checked as three lines.
    std::vector<std::string> lines;

    void OnCreateComplete() override { Add("ready"); }
    void OnGoPage(const AMFVariant& d) override { Add("go " + d["m_FileID"].AsString()); }
    void OnPageDown(const AMFVariant& d) override { Add("down " + d["m_FileID"].AsString()); }
    void OnZoomInfo(unsigned int t, double v) override { Add("zoom " + std::to_string(t) + " " + Number(v)); }
    void OnMaxSize() override { Add("max"); }
    void OnChange(const AMFVariant& r) override { Add("change " + r["shapeID"].AsString()); }
    void OnLaserChange(const AMFVariant& v) override { Add("laser " + v.AsString()); }
    // The flag shows only when it is true, as a trailing " joined".
    void OnMediaChange(unsigned int u, const std::string& t, double p, bool j) override
    {
        Add("media " + std::to_string(u) + " " + t + " " + Number(p) + (j ? " joined" : ""));
    }
    void OnScroll(double x, double y) override { Add("scroll " + Number(x) + " " + Number(y)); }
    void OnGotoStep(int d, int i) override { Add("step " + std::to_string(d) + " " + std::to_string(i)); }
    void OnOpenFile() override { Add("open"); }
    void OnRequestOperate() override { Add("operate"); }
    void OnCatchScreen() override { Add("screen"); }

private:
    void Add(const std::string& line) { lines.push_back(line); }
    // Prints without padding zeros, so 40.0 reads "40" and 1.5 reads "1.5"; std::to_string would
    // give "40.000000".
    static std::string Number(double v)
    {
        std::ostringstream out;
        out << v;
        return out.str();
    }
};

// An object with a single field, enough for the one key the sink reads from it.
AMFVariant Record(const char* key, AMFVariant value)
{
    AMFVariant record = AMFVariant::MakeObject();
    record[key] = value;
    return record;
}

// One call and what must come of it. `lines` also gives the expected result of Dispatch: since
// each action of the sink writes a line, an empty list means false.
struct Case {
    const char* name;
    std::vector<AMFVariant> args;
    std::vector<std::string> lines;  // empty: ignored
};

// Names that need arguments have a row with enough of them and a row with too few: ZoomInfo with 2
// and 1.5 gives "zoom 2 1.5", with 2 alone nothing. The last row differs from the first only in a
// capital letter, so names must match in case.
TEST(WhiteboardMovieCallsTest, EachNameReachesItsActionAndShortCallsAreIgnored)
{
    const Case cases[] = {
        {"createcomplete", {}, {"ready"}},
        {"OnGoPage", {Record("m_FileID", 3)}, {"go 3"}},
        {"OnGoPage", {}, {}},
        {"OnPageDown", {Record("m_FileID", 0)}, {"down 0"}},
        {"OnPageDown", {}, {}},
        {"ZoomInfo", {AMFVariant(2), AMFVariant(1.5)}, {"zoom 2 1.5"}},
        {"ZoomInfo", {AMFVariant(2)}, {}},
        {"OnWBMaxSize", {}, {"max"}},
        {"OnWBChange", {Record("shapeID", "a"), Record("shapeID", "b"), Record("shapeID", "c")},
         {"change a", "change b", "change c"}},
        {"OnWBChange", {}, {}},
        {"OnLaserChange", {AMFVariant("10,20")}, {"laser 10,20"}},
        {"OnLaserChange", {}, {}},
        {"OnMediaChange", {AMFVariant(7), AMFVariant("play"), AMFVariant(12.5), AMFVariant(true)}, {"media 7 play 12.5 joined"}},
        {"OnMediaChange", {AMFVariant(7), AMFVariant("play"), AMFVariant(12.5)}, {}},
        {"OnWBScroll", {AMFVariant(40), AMFVariant(80)}, {"scroll 40 80"}},
        {"OnWBScroll", {AMFVariant(40)}, {}},
        {"gotoStep", {AMFVariant(1), AMFVariant(4)}, {"step 1 4"}},
        {"gotoStep", {AMFVariant(1)}, {}},
        {"OpenFile", {}, {"open"}},
        {"RequestOperate", {}, {"operate"}},
        {"CatchScreen", {}, {"screen"}},
        {"DeleteEverything", {AMFVariant(1)}, {}},
        {"createComplete", {}, {}},
    };
    for (const Case& c : cases) {
        // A new sink for each row, so that no line carries over into the next comparison.
        RecordingSink sink;
        // The message adds the argument count because the same name stands in more than one row.
        EXPECT_EQ(WhiteboardMovieCalls::Dispatch(c.name, c.args, sink), !c.lines.empty()) << c.name << " " << c.args.size();
        EXPECT_EQ(sink.lines, c.lines) << c.name << " " << c.args.size();
    }
    // One name for each action of the sink. A name added to the table fails here, a reminder to
    // give it rows above.
    EXPECT_EQ(WhiteboardMovieCalls::Names().size(), 13u);
}

// Builds the request with BuildFlashInvoke, so writer and reader are checked against each other.
// Both calls share one sink: a single line at the end shows that the cut-off text reached no
// action.
TEST(WhiteboardMovieCallsTest, TheMoviesRequestTextIsReadOnce)
{
    AMFVariant args = AMFVariant::MakeArray();
    args.PushToArray(AMFVariant(5));
    args.PushToArray(AMFVariant(6));
    RecordingSink sink;
    EXPECT_TRUE(WhiteboardMovieCalls::DispatchRequest(BuildFlashInvoke("OnWBScroll", args), sink));
    EXPECT_FALSE(WhiteboardMovieCalls::DispatchRequest("<invoke name=\"OnWBScroll\"", sink)) << "not well-formed";
    EXPECT_EQ(sink.lines, std::vector<std::string>{"scroll 5 6"});
}

} // namespace
