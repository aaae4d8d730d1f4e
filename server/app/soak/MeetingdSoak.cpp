// meetingd_soak: scripted participants against a running meetingd, to see what
// a long meeting with churn does to it. Each client joins as the client does,
// says a numbered chat line every interval to everybody, beats its heart,
// and leaves and joins again after a random stay. Every line received is
// checked: from the sender the server names, in order, none missing, none twice.
// Prints per minute the server's memory and descriptors, and at the end the
// totals and latency percentiles; exits 1 when anything was lost, duplicated,
// reordered or misattributed, or when too many joins failed.
//
//   meetingd_soak --port RTMP_PORT [--pid PID] [--clients N] [--seconds S]
//                 [--stay-min S] [--stay-max S] [--meeting ID] [--chat-ms MS]
//
// scripts/soak starts a meetingd and runs this against it.

#include "TestParticipant.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  uint16_t port = 0;
  long pid = 0;
  int clients = 50;
  int seconds = 60;
  int stayMin = 20;
  int stayMax = 60;
  std::string meeting = "1001";
  int chatMs = 1000;
};

// Milliseconds in buckets that grow by 5% from 0.01 ms: percentiles of
// millions of samples in fixed memory.
class Histogram {
 public:
  void Add(double ms) {
    // Bucket i ends at kFirst * kGrowth^i. For 1 ms, log(100) / log(1.05) is 94.4, cut to 94, and
    // the 1 added gives bucket 95, whose upper edge is about 1.03 ms. Samples up to 0.01 ms share
    // bucket 0, and the last bucket takes all that lies beyond the range, so the true maximum is
    // kept apart.
    const int bucket = ms <= kFirst ? 0 : std::min(kBuckets - 1, int(std::log(ms / kFirst) / std::log(kGrowth)) + 1);
    std::lock_guard lock(m_mutex);
    ++m_counts[size_t(bucket)];
    ++m_total;
    if (ms > m_max) m_max = ms;
  }
  // Adds up the buckets until the count reaches the rank, then returns that bucket's upper edge,
  // so the answer may lie up to about 5% above the real sample. With 200 samples p50 looks for
  // rank 100. Without samples it is 0.
  double Percentile(double p) const {
    std::lock_guard lock(m_mutex);
    if (m_total == 0) return 0;
    const uint64_t rank = uint64_t(std::ceil(p / 100.0 * double(m_total)));
    uint64_t seen = 0;
    for (int i = 0; i < kBuckets; ++i) {
      seen += m_counts[size_t(i)];
      if (seen >= rank) return kFirst * std::pow(kGrowth, i);
    }
    return m_max;
  }
  double Max() const {
    std::lock_guard lock(m_mutex);
    return m_max;
  }
  uint64_t Count() const {
    std::lock_guard lock(m_mutex);
    return m_total;
  }

 private:
  static constexpr int kBuckets = 400;
  static constexpr double kFirst = 0.01;
  static constexpr double kGrowth = 1.05;
  // Mutable so that the const readers can lock it: client threads add samples while main reads
  // percentiles for its reports.
  mutable std::mutex m_mutex;
  std::vector<uint64_t> m_counts = std::vector<uint64_t>(kBuckets, 0);
  uint64_t m_total = 0;
  double m_max = 0;
};

// One object for all client threads, read by main while they run. The counters are atomic and the
// histograms lock themselves, so a report may catch one counter slightly ahead of another; the
// verdict is read after the threads are joined.
struct Totals {
  std::atomic<uint64_t> sent{0}, delivered{0}, lost{0}, duplicated{0}, reordered{0}, misattributed{0};
  std::atomic<uint64_t> joins{0}, joinFailures{0}, joinsRefused{0}, leaves{0}, dropped{0};
  Histogram chat, join;
};

// A double, because the time travels as a number inside the chat line. Sender and receiver are
// threads of one process and read the same steady clock, so the difference is a true latency.
double NowNs() {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// One scripted participant, on its own thread, until the end.
void RunClient(const Options& options, int index, Clock::time_point end, Totals& totals) {
  // The seed depends on the index alone, so a client draws the same random sequence in each run.
  std::mt19937 random(uint32_t(index * 7919 + 17));
  // The distribution needs its upper bound not below the lower one: a stay-min of 30 with a
  // stay-max of 10 gives 30 s each time.
  std::uniform_int_distribution<int> stay(options.stayMin * 1000, std::max(options.stayMin, options.stayMax) * 1000);
  // Spread the first joins and the chat lines over the interval.
  std::this_thread::sleep_for(std::chrono::milliseconds(random() % 2000));
  // Each pass is one attempt at a whole stay with a fresh participant: connect, join, chat, leave.
  // Failed and refused attempts pause and start over.
  while (Clock::now() < end) {
    TestParticipant me(options.port, options.meeting, "soak" + std::to_string(index));
    const auto joinStart = Clock::now();
    RtmpCommand reply;
    const bool connected = me.Connect(&reply);
    if (!connected && !reply.arguments.empty() && reply.arguments[0]["application"].AsInt() == 3) {
      // "The meeting is full": the server sheds joins while it is behind; try again later.
      ++totals.joinsRefused;
      std::this_thread::sleep_for(std::chrono::milliseconds(1000 + random() % 1000));
      continue;
    }
    // Join is tried only on an accepted connection. Either step failing counts as one failed join,
    // which weighs on the verdict; a refusal as full does not.
    if (!connected || !me.Join()) {
      ++totals.joinFailures;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      continue;
    }
    ++totals.joins;
    totals.join.Add(std::chrono::duration<double, std::milli>(Clock::now() - joinStart).count());
    // A stay-min of 0 turns the churn off: the client stays until the run ends, whatever stay-max
    // says.
    const auto leaveAt = options.stayMin > 0 ? Clock::now() + std::chrono::milliseconds(stay(random)) : end;
    const auto sessionEnd = std::min(leaveAt, end);
    // Per sender of this stay: the last number seen.
    std::map<uint32_t, double> last;
    // Numbers start again at 1 with each stay, so the receivers' check counts on a rejoining
    // client getting another id; under its old one a 1 would look repeated or out of order.
    double seq = 0;
    // The random phase keeps clients from talking in step. The modulo needs chatMs above 0, and
    // ReadOptions takes nothing below 10.
    auto nextChat = Clock::now() + std::chrono::milliseconds(random() % uint32_t(options.chatMs));
    auto nextBeat = Clock::now() + std::chrono::seconds(15);
    bool broken = false;
    while (!broken && Clock::now() < sessionEnd) {
      const auto now = Clock::now();
      if (now >= nextChat) {
        ++seq;
        if (!me.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_SoakLine", 0, seq, NowNs(), me.Id()}))) {
          broken = true;
          break;
        }
        ++totals.sent;
        // Counted from the due time, not from now, so delays do not add up: a line due at 5000 ms
        // and sent at 5030 is followed by one due at 6000.
        nextChat += std::chrono::milliseconds(options.chatMs);
      }
      if (now >= nextBeat) {
        me.Call("ServerFunc_Heart", CallParameters({}));
        nextBeat += std::chrono::seconds(15);
      }
      const auto wake = std::min({nextChat, nextBeat, sessionEnd});
      // Rounded up and at least 1 ms; a remainder of 0.4 ms cut to 0 would make the loop spin
      // until the line is due.
      const int waitMs = int(std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count()));
      RtmpCommand command;
      const int got = me.Connection().ReceiveCommand(command, waitMs);
      if (got < 0) {
        broken = true;
        break;
      }
      if (got == 0 || command.name != "ClientFunc_SoakLine" || command.arguments.size() < 4) continue;
      const uint32_t sender = command.arguments[0].AsUInt();
      const double number = command.arguments[1].AsDouble();
      const double sentNs = command.arguments[2].AsDouble();
      ++totals.delivered;
      totals.chat.Add((NowNs() - sentNs) / 1e6);
      // Argument 0 is the sender as the server names it, argument 3 the id the sender wrote into
      // its own line; they must agree.
      if (command.arguments[3].AsUInt() != sender) ++totals.misattributed;
      auto it = last.find(sender);
      // The first line heard from a sender only sets the base: whoever joins when a sender is at
      // 17 has not lost the 16 before.
      if (it == last.end()) {
        last[sender] = number;
        continue;
      }
      // Compared with the highest number seen so far. After 5, an 8 adds 2 to lost and moves the
      // mark to 8; a 6 arriving then counts as reordered, leaves the mark alone and does not lower
      // lost.
      if (number == it->second)
        ++totals.duplicated;
      else if (number < it->second)
        ++totals.reordered;
      else {
        if (number > it->second + 1) totals.lost += uint64_t(number - it->second - 1);
        it->second = number;
      }
    }
    // A connection that breaks after the end of the run is not counted as dropped; one before it
    // fails the run.
    if (broken && Clock::now() < end) ++totals.dropped;
    ++totals.leaves;
    me.Connection().Close();
  }
}

// Resident memory from the VmRSS line of the process's status, in KiB; -1 when the process or the
// line is not there.
long ReadRssKiB(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int CountDescriptors(long pid) {
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count;
}

// CPU seconds the process has used (user and system).
double CpuSeconds(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last closing one. fields[0] is then the third field of the line,
  // and fields[11] and fields[12] are user and system time in clock ticks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < text.size() && fields.size() < 13) {
    const size_t space = text.find(' ', at);
    fields.push_back(text.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (fields.size() < 13) return -1;
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

bool ParseInt(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // Refuses trailing characters such as "12x". A number too large for long comes back as its
  // maximum and fails the range check. The caller's value is written only on success.
  if (!end || *end || parsed < low || parsed > high) return false;
  *value = int(parsed);
  return true;
}

bool ReadOptions(int argc, char** argv, Options* options) {
  // Options are read in pairs, and the loop stops before a name without a value. Such a call has
  // an even argc, which the check after the loop turns into the usage text.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    int number = 0;
    bool ok = true;
    if (name == "--port") {
      ok = ParseInt(value, 1, 65535, &number);
      options->port = uint16_t(number);
    } else if (name == "--pid") {
      ok = ParseInt(value, 1, 1 << 30, &number);
      options->pid = number;
    } else if (name == "--clients") {
      ok = ParseInt(value, 1, 2000, &options->clients);
    } else if (name == "--seconds") {
      ok = ParseInt(value, 1, 24 * 3600, &options->seconds);
    } else if (name == "--stay-min") {
      ok = ParseInt(value, 0, 24 * 3600, &options->stayMin);
    } else if (name == "--stay-max") {
      ok = ParseInt(value, 0, 24 * 3600, &options->stayMax);
    } else if (name == "--chat-ms") {
      ok = ParseInt(value, 10, 600000, &options->chatMs);
    } else if (name == "--meeting") {
      options->meeting = value;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "meetingd_soak: bad option %s %s\n", name.c_str(), value);
      return false;
    }
  }
  if (argc % 2 == 0 || options->port == 0) {
    std::fprintf(stderr, "usage: meetingd_soak --port RTMP_PORT [--pid PID] [--clients N] [--seconds S] "
                         "[--stay-min S] [--stay-max S] [--meeting ID] [--chat-ms MS]\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, &options)) return 2;
  Totals totals;
  // Taken before the first client starts, so that only the CPU used during the run is charged to
  // it.
  const double cpuAtStart = options.pid ? CpuSeconds(options.pid) : 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(options.seconds);
  std::vector<std::thread> clients;
  clients.reserve(size_t(options.clients));
  for (int i = 0; i < options.clients; ++i)
    clients.emplace_back(RunClient, std::cref(options), i, end, std::ref(totals));

  std::printf("soak: %d clients, %d s, stays %d-%d s, a line every %d ms each\n", options.clients, options.seconds,
              options.stayMin, options.stayMax, options.chatMs);
  long firstRss = -1, lastRss = -1;
  int firstFds = -1, lastFds = -1;
  auto report = [&](int second) {
    lastRss = options.pid ? ReadRssKiB(options.pid) : -1;
    lastFds = options.pid ? CountDescriptors(options.pid) : -1;
    // The first usable reading becomes the base of the closing comparison; while a reading is -1,
    // the next report tries again.
    if (firstRss < 0) {
      firstRss = lastRss;
      firstFds = lastFds;
    }
    std::printf("soak: %4d s  rss %6.1f MiB  fds %5d  joins %8llu  sent %10llu  delivered %11llu  chat p99 %8.1f ms\n",
                second, double(lastRss) / 1024.0, lastFds, (unsigned long long)totals.joins.load(),
                (unsigned long long)totals.sent.load(), (unsigned long long)totals.delivered.load(),
                totals.chat.Percentile(99));
    std::fflush(stdout);
  };
  // A line a minute, and one after the first joins.
  const int period = 60;
  std::this_thread::sleep_for(std::chrono::seconds(std::min(5, options.seconds)));
  report(int(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()));
  // The last mark is left to the report after the joins: 150 s gives lines at 60 and 120, and 60 s
  // gives none here.
  for (int minute = 1; minute * period < options.seconds; ++minute) {
    std::this_thread::sleep_until(start + std::chrono::seconds(minute * period));
    report(minute * period);
  }
  // The threads hold references to options and totals, which live in main, so they must end before
  // main does.
  for (auto& client : clients) client.join();
  // Descriptors are given back once the server has seen the last leaves.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  report(options.seconds);

  std::printf("soak: sent %llu, delivered %llu, lost %llu, duplicated %llu, reordered %llu, misattributed %llu\n",
              (unsigned long long)totals.sent.load(), (unsigned long long)totals.delivered.load(),
              (unsigned long long)totals.lost.load(), (unsigned long long)totals.duplicated.load(),
              (unsigned long long)totals.reordered.load(), (unsigned long long)totals.misattributed.load());
  std::printf("soak: chat latency p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.1f ms\n", totals.chat.Percentile(50),
              totals.chat.Percentile(90), totals.chat.Percentile(99), totals.chat.Max());
  std::printf("soak: joins %llu (failed %llu, refused as full %llu), join p50 %.1f ms, p99 %.1f ms; leaves %llu, dropped by "
              "the server %llu\n",
              (unsigned long long)totals.joins.load(), (unsigned long long)totals.joinFailures.load(),
              (unsigned long long)totals.joinsRefused.load(),
              totals.join.Percentile(50), totals.join.Percentile(99), (unsigned long long)totals.leaves.load(),
              (unsigned long long)totals.dropped.load());
  if (options.pid) {
    const double cpu = CpuSeconds(options.pid) - cpuAtStart;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("soak: server cpu %.1f s in %.0f s (%.0f%% of a core), %.0f deliveries per cpu second\n", cpu, wall,
                100.0 * cpu / wall, cpu > 0 ? double(totals.delivered) / cpu : 0.0);
  }
  if (options.pid)
    std::printf("soak: server rss %.1f -> %.1f MiB, descriptors %d -> %d\n", double(firstRss) / 1024.0,
                double(lastRss) / 1024.0, firstFds, lastFds);
  // Failed joins may reach 1% of the good ones: 500 joins forgive 5. Requiring a delivery keeps a
  // run in which nobody heard anything from passing.
  const bool clean = totals.lost == 0 && totals.duplicated == 0 && totals.reordered == 0 && totals.misattributed == 0 &&
                     totals.delivered > 0 && totals.joinFailures * 100 <= totals.joins && totals.dropped == 0;
  std::printf("soak: %s\n", clean ? "clean" : "FAILED");
  return clean ? 0 : 1;
}
