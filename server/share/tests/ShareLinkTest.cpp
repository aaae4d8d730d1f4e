/*
 * Exercises the relay's parsers and its ticket book in memory, with no sockets or server. Most
 * tests walk a table of byte strings, give each one to a fresh parser and compare the result,
 * naming the case on failure. The stream tests call Feed first and then Next until it stops
 * returning messages, since a single feed may hold several. Time is passed into the ticket book,
 * so lifetimes are tested without waiting.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ShareHostStream.h"
#include "ShareLinkHello.h"
#include "ShareTicketBook.h"
#include "ShareViewerStream.h"

// The relay's plain parts: the hello, the ticket book and the two stream cutters.
namespace {

// Takes ints so that values such as 0xE0 need no cast at the call, and keeps zero bytes, which a
// string literal would end at.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(char(v));
  return bytes;
}

// The pointer borrows from the string, which must outlive its use.
const auto* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(ShareLinkHelloTest, ReadsWhatBuildWritesAndRefusesEverythingElse) {
  const std::string good = ShareLinkHello::Build(ShareLinkHello::kRoleViewer, "0123abcd");
  struct Case {
    const char* what;
    std::string bytes;
    ShareLinkHello::Parse result;
  };
  // The handwritten cases show the layout: magic, version, role, ticket length, ticket. The length
  // 65 comes with no ticket behind it, so it has to be refused from the length byte alone and not
  // wait for more.
  const Case cases[] = {
      {"a whole hello", good, ShareLinkHello::Parse::kComplete},
      {"a hello with the protocol behind it", good + "RFB 005.005\n", ShareLinkHello::Parse::kComplete},
      {"nothing yet", "", ShareLinkHello::Parse::kIncomplete},
      {"half the magic", "TS", ShareLinkHello::Parse::kIncomplete},
      {"the ticket not whole", good.substr(0, good.size() - 1), ShareLinkHello::Parse::kIncomplete},
      {"another magic", "RFB 005.005\n", ShareLinkHello::Parse::kMalformed},
      {"another version", std::string("TSHR") + Bytes({2, 1, 1}) + "a", ShareLinkHello::Parse::kMalformed},
      {"role 0", std::string("TSHR") + Bytes({1, 0, 1}) + "a", ShareLinkHello::Parse::kMalformed},
      {"empty ticket", std::string("TSHR") + Bytes({1, 1, 0}), ShareLinkHello::Parse::kMalformed},
      {"ticket longer than the field allows", std::string("TSHR") + Bytes({1, 1, 65}), ShareLinkHello::Parse::kMalformed},
      {"a ticket with a slash", std::string("TSHR") + Bytes({1, 1, 3}) + "a/b", ShareLinkHello::Parse::kMalformed},
      {"a ticket with a zero byte", std::string("TSHR") + Bytes({1, 1, 2}) + Bytes({'a', 0}), ShareLinkHello::Parse::kMalformed},
  };
  for (const Case& c : cases) {
    ShareLinkHello::Hello hello;
    size_t used = 0;
    EXPECT_EQ(ShareLinkHello::Read(U(c.bytes), c.bytes.size(), &hello, &used), c.result) << c.what;
    if (c.result == ShareLinkHello::Parse::kComplete) {
      // Also holds for the case with 12 protocol bytes behind the hello: used stops at the hello's
      // end, where the next parser takes over.
      EXPECT_EQ(used, good.size()) << c.what;
      EXPECT_EQ(hello.ticket, "0123abcd");
      EXPECT_EQ(hello.role, ShareLinkHello::kRoleViewer);
    }
  }
  // Build turns down the same ticket lengths that Read does, and answers with an empty string.
  EXPECT_EQ(ShareLinkHello::Build(1, ""), "");
  EXPECT_EQ(ShareLinkHello::Build(1, std::string(65, 'a')), "");
}

TEST(ShareTicketBookTest, ATicketWorksOnceForThirtySecondsAndBindsWhatItWasFor) {
  ShareTicketBook book;
  const auto now = ShareTicketBook::Clock::now();
  const std::string token = book.Issue("1001", 7, 2, 5, now);
  ASSERT_EQ(token.size(), 32u);
  ShareTicketBook::Ticket ticket;
  // With the 30-second check below, this pins the edge: 29 seconds still works, 30 does not.
  ASSERT_TRUE(book.Redeem(token, now + std::chrono::seconds(29), &ticket));
  EXPECT_EQ(ticket.meetingId, "1001");
  EXPECT_EQ(ticket.userId, 7u);
  EXPECT_EQ(ticket.role, 2);
  EXPECT_EQ(ticket.hostId, 5u);
  // Redeemed at the time of issue, so age cannot be the reason for the refusal.
  EXPECT_FALSE(book.Redeem(token, now, &ticket)) << "used";

  const std::string lapsed = book.Issue("1001", 7, 2, 5, now);
  EXPECT_FALSE(book.Redeem(lapsed, now + std::chrono::seconds(30), &ticket)) << "lapsed";
  EXPECT_FALSE(book.Redeem("", now, &ticket));
  EXPECT_EQ(book.Outstanding(), 0u) << "a refused redeem still spends the ticket";
}

TEST(ShareTicketBookTest, OneParticipantCannotFillTheBook) {
  ShareTicketBook book;
  const auto now = ShareTicketBook::Clock::now();
  std::set<std::string> tokens;
  // A repeated token would collapse in the set and leave its size short.
  for (size_t i = 0; i < ShareTicketBook::kMaxPerParticipant; ++i) tokens.insert(book.Issue("1", 7, 2, 5, now));
  EXPECT_EQ(tokens.size(), ShareTicketBook::kMaxPerParticipant) << "every ticket its own";
  EXPECT_EQ(book.Issue("1", 7, 2, 5, now), "") << "the participant's bound";
  EXPECT_NE(book.Issue("1", 8, 2, 5, now), "") << "the others still get theirs";
  // The same participant was refused at the earlier time, so lapsed tickets must stop counting
  // towards the bound.
  EXPECT_NE(book.Issue("1", 7, 2, 5, now + ShareTicketBook::kLifetime), "") << "once the old ones lapsed";
}

TEST(ShareHostStreamTest, CutsTheHandshakeAndUpdatesIntoWholeMessages) {
  const std::string version = "RFB 005.005\n";
  // Width 64 and height 48, 16 bytes of pixel format, then a four-byte name length of 2 for "PC".
  const std::string init = Bytes({0, 64, 0, 48, 8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0, 0, 0, 0, 2}) + "PC";
  const std::string info = Bytes({0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 3}) + "Doc";
  // The 12 counts what follows it: 8 bytes of position and size and 4 of encoding.
  const std::string rect = Bytes({30, 0, 0, 12, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0});
  const std::string lastRect = Bytes({30, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x20});
  // The first update announces two rectangles, so its second one ends it. The other announces
  // 0xFFFF, an open count, and ends at lastRect instead.
  const std::string stream = version + init + info + Bytes({0xE0}) + Bytes({0, 0x84, 0, 2}) + rect + rect +
                             Bytes({0, 0, 0xFF, 0xFF}) + rect + lastRect + Bytes({34, 1, 0, 0, 0, 0, 0, 9});
  ShareHostStream host;
  // Fed a byte at a time: every message comes out whole, once.
  std::vector<std::pair<ShareHostStream::Kind, bool>> got;
  // Next runs after each byte, so an unfinished message must neither be handed out nor lose the
  // bytes already held.
  for (char c : stream) {
    ASSERT_TRUE(host.Feed(reinterpret_cast<const unsigned char*>(&c), 1));
    ShareHostStream::Message message;
    while (host.Next(&message) == ShareHostStream::kMessage) got.emplace_back(message.kind, message.endsUpdate);
  }
  using K = ShareHostStream;
  const std::vector<std::pair<ShareHostStream::Kind, bool>> expected = {
      {K::kVersion, false}, {K::kHostInit, false}, {K::kHostInfo, false}, {K::kFullScreenFlag, false},
      {K::kUpdateHeader, false}, {K::kRect, false}, {K::kRect, true}, {K::kUpdateHeader, false},
      {K::kRect, false}, {K::kRect, true}, {K::kSequenceMark, false}};
  EXPECT_EQ(got, expected);
}

TEST(ShareHostStreamTest, AMalformedHostIsRefused) {
  const std::string version = "RFB 005.005\n";
  const std::string init = Bytes({0, 64, 0, 48, 8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0, 0, 0, 0, 0});
  const std::string info = Bytes({0, 0, 0, 0});
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The cases after the first begin with valid bytes and go wrong at a later stage of the stream.
  // The name length there is 0x00010001, or 65537, with no name behind it.
  const Case cases[] = {
      {"another version", "RFB 003.008\n"},
      {"a name beyond the bound", version + Bytes({0, 64, 0, 48, 8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0, 0, 1, 0, 1})},
      {"too many info entries", version + init + Bytes({0, 0, 0, 65})},
      {"an unknown message", version + init + info + Bytes({7})},
      {"a rectangle outside an update", version + init + info + Bytes({30, 0, 0, 12})},
      {"a rectangle without its encoding", version + init + info + Bytes({0, 0, 0, 1, 30, 0, 0, 11})},
      {"a flag inside an update", version + init + info + Bytes({0, 0, 0, 1, 0xE0})},
  };
  for (const Case& c : cases) {
    ShareHostStream host;
    host.Feed(U(c.bytes), c.bytes.size());
    ShareHostStream::Message message;
    ShareHostStream::Result result;
    // Skips the valid messages in front. Ending on kIncomplete would mean that the stream still
    // waits for bytes instead of refusing them.
    while ((result = host.Next(&message)) == ShareHostStream::kMessage) {
    }
    EXPECT_EQ(result, ShareHostStream::kError) << c.what;
  }
  ShareHostStream flood;
  const std::string big(ShareHostStream::kMaxHeld + 1, 'x');
  EXPECT_FALSE(flood.Feed(U(big), big.size())) << "more than the relay holds";
}

TEST(ShareViewerStreamTest, CutsViewerMessagesByTheirLengths) {
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;  // one message, consumed whole
  };
  const Case cases[] = {
      {"key", Bytes({4, 1, 0, 0, 0, 0, 0, 0x61}), true},
      {"pointer", Bytes({5, 1, 0, 3, 0, 4}), true},
      {"full-screen request", Bytes({0xE0}), true},
      {"restore windows", Bytes({20, 0, 0, 0, 0, 0, 0, 10}), true},
      {"two encodings", Bytes({2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7}), true},
      {"cut text of three", Bytes({6, 0, 0, 0, 0, 0, 0, 3}) + "abc", true},
      {"a pointer not whole", Bytes({5, 1, 0, 3}), false},
  };
  for (const Case& c : cases) {
    ShareViewerStream viewer;
    const std::string all = "RFB 005.005\n" + c.bytes;
    ASSERT_TRUE(viewer.Feed(U(all), all.size()));
    ShareViewerStream::Message message;
    ASSERT_EQ(viewer.Next(&message), ShareViewerStream::kMessage);
    EXPECT_EQ(message.type, ShareViewerStream::kVersionLine);
    // The length is compared only for whole messages, because an incomplete one leaves the version
    // line's values in message.
    EXPECT_EQ(viewer.Next(&message), c.whole ? ShareViewerStream::kMessage : ShareViewerStream::kIncomplete) << c.what;
    if (c.whole) EXPECT_EQ(message.length, c.bytes.size()) << c.what;
  }
  // The encoding count is 0x1000, 4096 against a bound of 1024, and the text length 0x20000,
  // 131072 against 65536. Both stop after the head, so the refusal must come from the count.
  const std::string refused[] = {"RFB 003.003\n", std::string("RFB 005.005\n") + Bytes({7}),
                                 std::string("RFB 005.005\n") + Bytes({2, 0, 0x10, 0x00}),
                                 std::string("RFB 005.005\n") + Bytes({6, 0, 0, 0, 0, 2, 0, 0})};
  for (const std::string& bytes : refused) {
    ShareViewerStream viewer;
    viewer.Feed(U(bytes), bytes.size());
    ShareViewerStream::Message message;
    ShareViewerStream::Result result;
    while ((result = viewer.Next(&message)) == ShareViewerStream::kMessage) {
    }
    EXPECT_EQ(result, ShareViewerStream::kError);
  }
}

}  // namespace
