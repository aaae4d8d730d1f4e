#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BenchRow.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"

// The whole meetingd (web service and media application in one process):
// the relay's round trip between two participants while the web service is
// quiet, and while 16 clients of one address send wrong logins: 25 a second
// together (the pace such a storm reached when every wrong login cost a key
// derivation), or as fast as they are answered.
namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRoundTrips = 400;
constexpr int kStormClients = 16;

QCoreApplication* App() {
  static int argc = 1;
  static char name[] = "server_login_storm_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return app;
}

double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

// One wrong login over a fresh connection; the status code, 0 when none came.
int WrongLogin(uint16_t port, int n) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string body = "0=%22test%22&1=%22guess" + std::to_string(n) + "%22&2=%22www%22";
    const std::string request = "POST /amfphp/json.php/LoginMeeting.UserLogin HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    pollfd ready{fd, POLLIN, 0};
    while (reply.find("\r\n") == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      reply.append(buffer, size_t(got));
    }
    if (reply.size() > 12) status = std::atoi(reply.c_str() + 9);
  }
  ::close(fd);
  return status;
}

struct Figures {
  std::string error;
  double p50 = 0;
  double p99 = 0;
  double loginsPerSecond = 0;
  double slowedShare = 0;
};

// `loginsPerSecond`: the storm's pace, all clients together; 0 as fast as answered.
Figures Measure(bool storm, int loginsPerSecond = 0) {
  App();
  Figures figures;
  QTemporaryDir dir;
  MeetingdProcess meetingd(dir.filePath("meetingd.db"));
  if (!meetingd.Start()) {
    figures.error = "meetingd did not start";
    return figures;
  }
  TestParticipant ann(meetingd.RtmpPort(), "1001", "Ann");
  TestParticipant bob(meetingd.RtmpPort(), "1001", "Bob");
  if (!ann.ConnectAndJoin() || !bob.ConnectAndJoin()) {
    figures.error = "the participants did not join";
    return figures;
  }
  std::atomic<bool> storming{storm};
  std::atomic<int> answered{0}, slowed{0};
  std::vector<std::thread> stormers;
  const Clock::time_point stormStart = Clock::now();
  for (int i = 0; storm && i < kStormClients; ++i) {
    stormers.emplace_back([&, i] {
      const auto period = loginsPerSecond > 0 ? std::chrono::microseconds(1000000LL * kStormClients / loginsPerSecond)
                                              : std::chrono::microseconds(0);
      Clock::time_point next = Clock::now() + period * i / kStormClients;
      for (int n = 0; storming; ++n) {
        if (period.count() > 0) {
          std::this_thread::sleep_until(next);
          next += period;
        }
        const int status = WrongLogin(meetingd.HttpPort(), i * 100000 + n);
        if (status != 0) ++answered;
        if (status == 429) ++slowed;
      }
    });
  }
  if (storm) std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<double> samples;
  RtmpCommand feedback;
  for (int i = 0; i < kRoundTrips; ++i) {
    const Clock::time_point sent = Clock::now();
    if (!ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bob.Id(), "x"})) ||
        !bob.WaitFor("ClientFunc_FeedBack", feedback, 10000)) {
      figures.error = "a relayed call was lost";
      break;
    }
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  storming = false;
  for (auto& thread : stormers) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - stormStart).count();
  figures.p50 = Percentile(samples, 0.5);
  figures.p99 = Percentile(samples, 0.99);
  figures.loginsPerSecond = storm ? answered / seconds : 0;
  figures.slowedShare = answered > 0 ? double(slowed) / answered : 0;
  meetingd.Stop();
  return figures;
}

void Run(benchmark::State& state, bool storm) {
  Figures figures;
  for (auto _ : state) figures = Measure(storm, storm ? int(state.range(0)) : 0);
  if (!figures.error.empty()) return state.SkipWithError(figures.error.c_str());
  state.counters["p50_ms"] = figures.p50;
  state.counters["p99_ms"] = figures.p99;
  if (storm) {
    state.counters["wrong_logins_per_s"] = figures.loginsPerSecond;
    state.counters["slowed_share"] = figures.slowedShare;
  }
}

void RelayQuiet(benchmark::State& state) { Run(state, false); }
void RelayDuringLoginStorm(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(RelayQuiet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayDuringLoginStorm)->Arg(25)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

TESSALY_BENCH_ROW("Relay p99 during a storm of wrong logins (16 clients of one address, 25/s) beside the quiet relay",
                  "RelayDuringLoginStorm/25/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "<= 2");
// As fast as the server answers (thousands a second): every request is a
// connection and a parse on the server's thread, slowed or not.
TESSALY_BENCH_ROW("Relay p99 during wrong logins as fast as answered (16 clients of one address) beside the quiet relay",
                  "RelayDuringLoginStorm/0/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "");
