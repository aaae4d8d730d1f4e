#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchRow.h"
#include "EchoProcess.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "TestParticipant.h"

// Loopback figures of the meeting server: relay round trips under load, and
// what one more participant costs when the meeting is large.
namespace {
using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double>& samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t index = std::min(samples.size() - 1, size_t(fraction * double(samples.size())));
  return samples[index];
}

// Joins `count` participants, a few at a time as people arrive at a meeting.
// On return each has taken the join notices of those admitted after it, so
// timed calls do not wait behind them on the client's side.
std::vector<std::unique_ptr<TestParticipant>> JoinMany(uint16_t port, size_t count, benchmark::State& state) {
  constexpr size_t kJoiners = 4;
  std::vector<std::unique_ptr<TestParticipant>> participants(count);
  std::atomic<bool> failed{false};
  std::vector<std::thread> joiners;
  for (size_t j = 0; j < kJoiners; ++j) {
    joiners.emplace_back([&, j] {
      for (size_t i = j; i < count && !failed; i += kJoiners) {
        auto p = std::make_unique<TestParticipant>(port, "bench", "user" + std::to_string(i));
        if (!p->ConnectAndJoin()) failed = true;
        participants[i] = std::move(p);
      }
    });
  }
  for (auto& thread : joiners) thread.join();
  joiners.clear();
  // Everybody else was either in a participant's list or told to it after.
  for (size_t j = 0; j < kJoiners && !failed; ++j) {
    joiners.emplace_back([&, j] {
      RtmpCommand notice;
      for (size_t i = j; i < count && !failed; i += kJoiners) {
        const size_t later = count - 1 - participants[i]->UserList().MapSize();
        for (size_t n = 0; n < later && !failed; ++n)
          if (!participants[i]->WaitFor("ClientFunc_UserIn", notice)) failed = true;
      }
    });
  }
  for (auto& thread : joiners) thread.join();
  if (failed) {
    state.SkipWithError("a participant could not join");
    participants.clear();
  }
  return participants;
}

// One caller's side of a timed exchange: an untimed first exchange, then a
// send carrying the send time and a wait for it to come back.
class RelayCaller {
 public:
  explicit RelayCaller(TestParticipant& participant) : m_participant(participant) {}
  void Warm() {
    RtmpCommand invoke;
    m_participant.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_Bench", m_participant.Id(), 0.0}));
    m_participant.WaitFor("ClientFunc_Bench", invoke);
  }
  bool Send(double sentMs) {
    return m_participant.Call("ServerFunc_CallClientFunc",
                              CallParameters({"ClientFunc_Bench", m_participant.Id(), sentMs}));
  }
  // The send time that came back, or 0 (a late answer to the untimed call carries 0).
  double Receive(int timeoutMs) {
    RtmpCommand invoke;
    if (!m_participant.WaitFor("ClientFunc_Bench", invoke, timeoutMs)) return 0;
    return invoke.arguments[1].AsDouble();
  }

 private:
  TestParticipant& m_participant;
};

// The same for the echo server: 8 bytes (the send time) there and back.
class EchoCaller {
 public:
  explicit EchoCaller(int fd) : m_fd(fd) {}
  void Warm() {
    Send(0);
    while (Receive(10000) < 0) {}
  }
  bool Send(double sentMs) { return write(m_fd, &sentMs, sizeof sentMs) == sizeof sentMs; }
  // The send time that came back; 0 when none did in time; -1 for part of one.
  double Receive(int timeoutMs) {
    pollfd readable{m_fd, POLLIN, 0};
    if (poll(&readable, 1, timeoutMs) <= 0) return 0;
    const ssize_t n = read(m_fd, m_reply + m_got, sizeof m_reply - m_got);
    if (n <= 0) return 0;
    m_got += size_t(n);
    if (m_got < sizeof m_reply) return -1;
    m_got = 0;
    double sent = 0;
    std::memcpy(&sent, m_reply, sizeof sent);
    return sent;
  }

 private:
  int m_fd;
  char m_reply[8] = {};
  size_t m_got = 0;
};

struct RoundFigures {
  double p50 = 0;
  double p99 = 0;
  size_t samples = 0;
};

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// Every caller calls 10 times a second for `duration`; a sample is one call's
// round trip. `together`: every caller calls in the same instant of each
// period instead of spreading over it.
template <class Caller>
RoundFigures CallRound(std::vector<Caller>& callers, bool together, Clock::duration duration) {
  const auto period = std::chrono::milliseconds(100);
  std::vector<double> samples;
  std::mutex samplesMutex;
  std::vector<std::thread> threads;
  // Every caller first makes one untimed call (a new thread's first
  // allocations and the first wake-ups are not the server's); the clock
  // starts when all have.
  Clock::time_point start;
  std::barrier ready(std::ptrdiff_t(callers.size()), [&]() noexcept { start = Clock::now(); });
  for (size_t i = 0; i < callers.size(); ++i) {
    threads.emplace_back([&, i] {
      Caller& caller = callers[i];
      std::vector<double> own;
      caller.Warm();
      ready.arrive_and_wait();
      const auto end = start + duration;
      // Independent clients do not call in lock step: each starts at its own
      // point of the period, so the server sees a steady 10 calls/s each.
      Clock::time_point next = start;
      if (!together) next += std::chrono::duration_cast<Clock::duration>(period * i / callers.size());
      while (Clock::now() < end) {
        if (Clock::now() >= next) {
          if (!caller.Send(NowMs())) break;
          next += period;
        }
        // Rounded up: a wait cut short returns at once and the thread spins
        // until its next call, taking the machine from the server.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        const double sent = caller.Receive(int(std::max<long>(wait, 1)));
        if (sent > 0) own.push_back(NowMs() - sent);
      }
      std::lock_guard<std::mutex> lock(samplesMutex);
      samples.insert(samples.end(), own.begin(), own.end());
    });
  }
  for (auto& thread : threads) thread.join();
  RoundFigures figures;
  figures.samples = samples.size();
  figures.p50 = Percentile(samples, 0.50);
  figures.p99 = Percentile(samples, 0.99);
  return figures;
}

double Median(std::vector<double> values) { return Percentile(values, 0.5); }

struct RelayAndEchoFigures {
  bool measured = false;
  std::string error;
  double joinSeconds = 0;
  RoundFigures relay, echo;  // medians over the rounds
};

// The relay and a plain echo server with the same clients, in alternating
// rounds: one burst's p99 moves by tens of percent between runs of one build
// with what else the machine does, so each figure is the median of the
// rounds' p99s and the two are taken in the same minute.
RelayAndEchoFigures MeasureRelayAndEcho(size_t clients, bool together, benchmark::State& state) {
  constexpr int kRounds = 9;
  const auto roundLength = std::chrono::seconds(2);
  RelayAndEchoFigures result;
  result.measured = true;
  TempDir dir("meetingd-bench-");
  ServerProcess server;
  const uint16_t port = server.Start(dir.File("meetingd.db").string());
  if (port == 0) {
    result.error = "server did not start";
    return result;
  }
  const auto joinStart = Clock::now();
  auto participants = JoinMany(port, clients, state);
  if (participants.size() != clients) {
    result.error = "a participant could not join";
    return result;
  }
  result.joinSeconds = std::chrono::duration<double>(Clock::now() - joinStart).count();
  EchoProcess echo;
  const uint16_t echoPort = echo.Start();
  if (echoPort == 0) {
    result.error = "echo server did not start";
    return result;
  }
  std::vector<int> sockets;
  for (size_t i = 0; i < clients; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) break;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(echoPort);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      break;
    }
    sockets.push_back(fd);
  }
  if (sockets.size() == clients) {
    std::vector<RelayCaller> relayCallers;
    for (auto& participant : participants) relayCallers.emplace_back(*participant);
    std::vector<EchoCaller> echoCallers(sockets.begin(), sockets.end());
    std::vector<double> relayP50, relayP99, echoP50, echoP99;
    for (int round = 0; round < kRounds; ++round) {
      // Which goes first alternates, so neither always follows the other's burst.
      for (int half = 0; half < 2; ++half) {
        if ((round + half) % 2 == 0) {
          const RoundFigures figures = CallRound(relayCallers, together, roundLength);
          relayP50.push_back(figures.p50);
          relayP99.push_back(figures.p99);
          result.relay.samples += figures.samples;
        } else {
          const RoundFigures figures = CallRound(echoCallers, together, roundLength);
          echoP50.push_back(figures.p50);
          echoP99.push_back(figures.p99);
          result.echo.samples += figures.samples;
        }
      }
    }
    result.relay.p50 = Median(relayP50);
    result.relay.p99 = Median(relayP99);
    result.echo.p50 = Median(echoP50);
    result.echo.p99 = Median(echoP99);
  } else {
    result.error = "a client could not connect to the echo server";
  }
  for (int fd : sockets) close(fd);
  return result;
}

// Both benchmarks below report one measurement of the pair; whichever runs
// first takes it.
RelayAndEchoFigures& RelayAndEcho(size_t clients, bool together, benchmark::State& state) {
  static std::map<std::pair<size_t, bool>, RelayAndEchoFigures> measured;
  RelayAndEchoFigures& figures = measured[{clients, together}];
  if (!figures.measured) figures = MeasureRelayAndEcho(clients, together, state);
  return figures;
}

void Report(benchmark::State& state, const RoundFigures& figures) {
  state.counters["samples"] = double(figures.samples);
  state.counters["p50_ms"] = figures.p50;
  state.counters["p99_ms"] = figures.p99;
}

// Participants each relay 10 calls a second to themselves through the server.
// Second argument 1: every client calls in the same instant of each period.
void RelayRoundTrip(benchmark::State& state) {
  const RelayAndEchoFigures* figures = nullptr;
  for (auto _ : state) figures = &RelayAndEcho(size_t(state.range(0)), state.range(1) != 0, state);
  if (!figures->error.empty()) return state.SkipWithError(figures->error.c_str());
  state.counters["join_s"] = figures->joinSeconds;
  Report(state, figures->relay);
}
// The same clients and rhythm against a plain TCP echo server: what the
// machine's load alone costs a round trip right now.
void EchoRoundTrip(benchmark::State& state) {
  const RelayAndEchoFigures* figures = nullptr;
  for (auto _ : state) figures = &RelayAndEcho(size_t(state.range(0)), state.range(1) != 0, state);
  if (!figures->error.empty()) return state.SkipWithError(figures->error.c_str());
  Report(state, figures->echo);
}

TESSALY_BENCH_ROW("Relay p99 ms, 100 clients at 10 calls/s, spread", "RelayRoundTrip/100/0/iterations:1/real_time",
                  "", "p99_ms", "ours/ref", "< 5");
// No server answers 100 calls of the same instant within 5 ms here: a plain
// echo server's p99 is above it (6.8 ms at load 2-5), so the burst is judged
// beside that floor.
TESSALY_BENCH_ROW("Relay p99 ms, 100 clients at 10 calls/s, same instant",
                  "RelayRoundTrip/100/1/iterations:1/real_time", "", "p99_ms", "ours/ref",
                  "none: a plain echo server's p99 for 100 calls in the same instant is above 5 ms on this machine; the row beside the echo server shows the relay's own share");
TESSALY_BENCH_ROW("Relay p99 beside a plain echo server, 100 clients, spread",
                  "RelayRoundTrip/100/0/iterations:1/real_time", "EchoRoundTrip/100/0/iterations:1/real_time", "p99_ms",
                  "ours/ref", "");
TESSALY_BENCH_ROW("Relay p99 beside a plain echo server, 100 clients, same instant",
                  "RelayRoundTrip/100/1/iterations:1/real_time", "EchoRoundTrip/100/1/iterations:1/real_time", "p99_ms",
                  "ours/ref", "");
TESSALY_BENCH_ROW("Relay p99 ms, 300 clients at 10 calls/s, spread", "RelayRoundTrip/300/0/iterations:1/real_time",
                  "", "p99_ms", "ours/ref", "");
TESSALY_BENCH_ROW("Relay p99 ms, 300 clients at 10 calls/s, same instant",
                  "RelayRoundTrip/300/1/iterations:1/real_time", "", "p99_ms", "ours/ref", "");
// 1,000 callers: the load a large meeting puts on the relay, beside the echo
// floor of as many threads on this machine.
TESSALY_BENCH_ROW("Relay p99 beside a plain echo server, 300 clients, spread",
                  "RelayRoundTrip/300/0/iterations:1/real_time", "EchoRoundTrip/300/0/iterations:1/real_time", "p99_ms",
                  "ours/ref", "");
TESSALY_BENCH_ROW("Relay p99 beside a plain echo server, 300 clients, same instant",
                  "RelayRoundTrip/300/1/iterations:1/real_time", "EchoRoundTrip/300/1/iterations:1/real_time", "p99_ms",
                  "ours/ref", "< 1.5");
TESSALY_BENCH_ROW("Relay p99 beside a plain echo server, 1,000 clients, spread",
                  "RelayRoundTrip/1000/0/iterations:1/real_time", "EchoRoundTrip/1000/0/iterations:1/real_time", "p99_ms",
                  "ours/ref", "");
TESSALY_BENCH_ROW("Relay p99 beside a plain echo server, 1,000 clients, same instant",
                  "RelayRoundTrip/1000/1/iterations:1/real_time", "EchoRoundTrip/1000/1/iterations:1/real_time", "p99_ms",
                  "ours/ref", "< 1.3");

BENCHMARK(EchoRoundTrip)->Args({100, 0})->Args({100, 1})->Args({300, 0})->Args({300, 1})->Args({1000, 0})->Args({1000, 1})->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayRoundTrip)->Args({100, 0})->Args({100, 1})->Args({300, 0})->Args({300, 1})->Args({1000, 0})->Args({1000, 1})->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 500th participant: from connect to the full participant list and bus
// replay; and the server's resident memory per participant.
void JoinOfTheLast(benchmark::State& state) {
  const size_t total = size_t(state.range(0));
  TempDir dir("meetingd-bench-");
  ServerProcess server;
  const uint16_t port = server.Start(dir.File("meetingd.db").string());
  if (port == 0) return state.SkipWithError("server did not start");
  const long baseKiB = server.ResidentKiB();
  auto participants = JoinMany(port, total - 1, state);
  if (participants.size() != total - 1) return;
  // A meeting of that size has state on its bus: rights, modes, pages, requests.
  for (size_t i = 0; i < 50; ++i) {
    // A floor request is its own participant's to make, under its own id.
    TestParticipant& requester = *participants[i];
    const std::string id = "RequestSpeak" + std::to_string(requester.Id());
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = "RequestSpeak";
    item["id"] = id;
    item["toID"] = 0u;
    item["associatedUserID"] = requester.Id();
    requester.Call("Remote_PubMsg", CallParameters({item}));
    // The earlier requests reach this one too: wait for its own.
    RtmpCommand kept;
    do {
      if (!requester.WaitFor("Remote_PubMsg", kept)) return state.SkipWithError("a floor request was not kept");
    } while (kept.arguments.empty() || kept.arguments[0]["id"].AsString() != id);
  }
  double joinMs = 0;
  size_t listSize = 0, replaySize = 0;
  for (auto _ : state) {
    TestParticipant last(port, "bench", "last");
    const auto start = Clock::now();
    if (!last.ConnectAndJoin()) {
      state.SkipWithError("the last participant could not join");
      return;
    }
    joinMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    listSize = last.UserList().MapSize();
    replaySize = last.MsgList().MapSize();
    const long allKiB = server.ResidentKiB();
    state.counters["server_KiB_per_participant"] = double(allKiB - baseKiB) / double(total);
  }
  state.counters["join_ms"] = joinMs;
  state.counters["list_entries"] = double(listSize);
  state.counters["replayed_items"] = double(replaySize);
}
BENCHMARK(JoinOfTheLast)->Arg(500)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
