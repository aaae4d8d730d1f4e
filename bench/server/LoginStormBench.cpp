#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchRow.h"
#include "FileRemover.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"

// The whole meetingd (web service and media application in one process):
// the relay's round trip between two participants while the web service is
// quiet, and while it works for others: 16 clients sending wrong logins
// from one address (25 a second together, the pace such a storm reached when
// every wrong login cost a key derivation, or as fast as they are answered),
// the same from many addresses with a new name each (every one a key
// derivation: no throttle stops them), 40 MiB uploads one after another,
// 24 clients uploading 40 MiB each at once (again and again), and 24 slow
// readers downloading a 48 MiB shared file at once (again and again); beside
// the relay's figures the server's peak memory.
namespace {
using Clock = std::chrono::steady_clock;
// Round trips a figure is taken from: its p99 has 20 above it, so that a few
// hiccups of the machine (seen on a virtual machine: a core idle for
// milliseconds before it ran a woken thread) do not make it.
constexpr int kRoundTrips = 2000;
constexpr int kStormClients = 16;
// Loopback addresses the many-address storm sends from (127.0.0.2 on).
constexpr int kStormAddresses = 250;
constexpr int kUploadMiB = 40;
constexpr int kParallelClients = 24;
constexpr int kDownloadMiB = 48;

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

// One request over a fresh connection from `source` (0: any); the answer's
// status code and what came with it, 0 when none came.
int Exchange(uint16_t port, in_addr_t source, const std::string& request, std::string* reply = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = source;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if ((source == 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // 64 KiB a write, as an HTTP client library sends a body: one write of
    // 40 MiB stays in the kernel, copying through loopback, for milliseconds,
    // and a kernel that does not preempt there keeps the server's loop, woken
    // onto that core, waiting for the benchmark's own sending.
    constexpr size_t kWrite = 64 * 1024;
    for (size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(fd, request.data() + sent, std::min(kWrite, request.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
    char buffer[4096];
    pollfd ready{fd, POLLIN, 0};
    while (answer.find("\r\n\r\n") == std::string::npos && ::poll(&ready, 1, 30000) > 0) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      answer.append(buffer, size_t(got));
    }
  }
  ::close(fd);
  if (reply) *reply = answer;
  return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string Post(const std::string& path, const std::string& headers, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Connection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

int WrongLogin(uint16_t port, in_addr_t source, const std::string& user, int n) {
  return Exchange(port, source,
                  Post("/amfphp/json.php/LoginMeeting.UserLogin", "Content-Type: application/x-www-form-urlencoded\r\n",
                       "0=%22" + user + "%22&1=%22guess" + std::to_string(n) + "%22&2=%22www%22"));
}

// Removes the files the uploads stored, emptied first a piece at a time as
// the server empties a received body: a 40 MiB file removed at once held the
// load's core in the kernel for milliseconds, and the kernel may have placed
// the server's loop on that core meanwhile.
void RemoveStored(const QString& folder) {
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile file(folder + '/' + name);
    if (file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) FileRemover::Empty(file.handle());
    file.remove();
  }
}

struct Figures {
  std::string error;
  double p50 = 0;
  double p99 = 0;
  // The server's peak resident memory, MiB.
  double peakRssMiB = 0;
  // Requests of the load answered, and of those refused at once (429), per second.
  double answeredPerSecond = 0;
  double slowedShare = 0;
};

struct LoadCounts {
  std::atomic<int> answered{0};
  std::atomic<int> slowed{0};
  void Count(int status) {
    if (status != 0) ++answered;
    if (status == 429 || status == 503) ++slowed;
  }
};

// The session cookie a first web-service call opens ("TESSALYSESSION=...").
std::string SessionCookie(uint16_t port) {
  std::string reply;
  Exchange(port, 0,
           Post("/amfphp/json.php/Config.getversion", "Content-Type: application/x-www-form-urlencoded\r\n",
                "0=20131204&1=1"),
           &reply);
  const size_t start = reply.find("TESSALYSESSION=");
  return start == std::string::npos ? "" : reply.substr(start, reply.find(';', start) - start);
}

// Files are stored only for a participant of their meeting: the session's
// uploader joins 1001 and stays while the load runs.
std::unique_ptr<TestParticipant> JoinedUploader(MeetingdProcess& meetingd, const std::string& cookie) {
  auto uploader = std::make_unique<TestParticipant>(meetingd.RtmpPort(), "1001", "Uploader");
  uploader->SetWebSession(cookie.substr(cookie.find('=') + 1));
  uploader->ConnectAndJoin();
  return uploader;
}

// A 40 MiB shared file's upload request.
std::string UploadRequest(const std::string& cookie) {
  const std::string body =
      "--b\r\nContent-Disposition: form-data; name=\"meetingid\"\r\n\r\n1001\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"conversion\"\r\n\r\n0\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"fileOldname\"\r\n\r\nbig.bin\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"big.bin\"\r\n\r\n" +
      std::string(size_t(kUploadMiB) << 20, 'z') + "\r\n--b--\r\n";
  return Post("/upload", "Content-Type: multipart/form-data; boundary=b\r\nCookie: " + cookie + "\r\n", body);
}

qint64 PeakRssKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// What keeps the web service busy while the relay is measured: runs until `running` turns false.
using Load = std::function<void(MeetingdProcess& meetingd, const QString& dataDir, const std::atomic<bool>& running,
                                LoadCounts& counts)>;

// 16 clients of wrong logins, `loginsPerSecond` together (0: as fast as answered).
Load LoginStorm(int loginsPerSecond, bool manyAddresses) {
  return [=](MeetingdProcess& meetingd, const QString&, const std::atomic<bool>& running, LoadCounts& counts) {
    std::vector<std::thread> clients;
    std::atomic<int> next{0};
    for (int i = 0; i < kStormClients; ++i) {
      clients.emplace_back([&, i] {
        const auto period = loginsPerSecond > 0
                                ? std::chrono::microseconds(1000000LL * kStormClients / loginsPerSecond)
                                : std::chrono::microseconds(0);
        Clock::time_point due = Clock::now() + period * i / kStormClients;
        while (running) {
          if (period.count() > 0) {
            std::this_thread::sleep_until(due);
            due += period;
          }
          const int n = next++;
          if (manyAddresses) {
            // A new name each, from the next address: nothing to slow.
            const in_addr_t source = htonl(INADDR_LOOPBACK + 1 + uint32_t(n % kStormAddresses));
            counts.Count(WrongLogin(meetingd.HttpPort(), source, "nobody" + std::to_string(n), n));
          } else {
            counts.Count(WrongLogin(meetingd.HttpPort(), 0, "test", n));
          }
        }
      });
    }
    for (auto& client : clients) client.join();
  };
}

// One client uploading a 40 MiB shared file after another (each removed once stored).
Load Uploads() {
  return [](MeetingdProcess& meetingd, const QString& dataDir, const std::atomic<bool>& running, LoadCounts& counts) {
    const std::string cookie = SessionCookie(meetingd.HttpPort());
    const auto uploader = JoinedUploader(meetingd, cookie);
    const std::string request = UploadRequest(cookie);
    const QString stored = dataDir + "/uploads/1001";
    while (running) {
      counts.Count(Exchange(meetingd.HttpPort(), 0, request));
      RemoveStored(stored);
    }
  };
}

// 24 clients of one address, each uploading a 40 MiB shared file after another.
Load ParallelUploads() {
  return [](MeetingdProcess& meetingd, const QString& dataDir, const std::atomic<bool>& running, LoadCounts& counts) {
    const std::string cookie = SessionCookie(meetingd.HttpPort());
    const auto uploader = JoinedUploader(meetingd, cookie);
    const std::string request = UploadRequest(cookie);
    const QString stored = dataDir + "/uploads/1001";
    std::vector<std::thread> clients;
    for (int i = 0; i < kParallelClients; ++i) {
      clients.emplace_back([&] {
        while (running) {
          const int status = Exchange(meetingd.HttpPort(), 0, request);
          counts.Count(status);
          // A refused upload tries again a moment later, as a client would.
          if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
    }
    while (running) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      RemoveStored(stored);
    }
    for (auto& client : clients) client.join();
  };
}

// 24 slow readers of one address downloading a 48 MiB shared file, again and again.
Load SlowDownloads() {
  return [](MeetingdProcess& meetingd, const QString& dataDir, const std::atomic<bool>& running, LoadCounts& counts) {
    const QString folder = dataDir + "/uploads/1001";
    QDir().mkpath(folder);
    {
      QFile file(folder + "/big.bin");
      if (!file.open(QIODevice::WriteOnly)) return;
      const QByteArray mib(1 << 20, 'd');
      for (int i = 0; i < kDownloadMiB; ++i) file.write(mib);
    }
    std::vector<std::thread> readers;
    for (int i = 0; i < kParallelClients; ++i) {
      readers.emplace_back([&] {
        while (running) {
          const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          const int small = 16 * 1024;
          ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
          sockaddr_in address{};
          address.sin_family = AF_INET;
          address.sin_port = htons(meetingd.HttpPort());
          address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          int status = 0;
          if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string request = "GET /uploads/1001/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            // About 1 MiB a second: 16 KiB every 16 ms.
            char buffer[16 * 1024];
            std::string head;
            pollfd ready{fd, POLLIN, 0};
            while (running && ::poll(&ready, 1, 1000) > 0) {
              const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
              if (got <= 0) break;
              if (head.size() < 12) head.append(buffer, size_t(std::min<ssize_t>(got, 12)));
              std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            status = head.size() >= 12 ? std::atoi(head.c_str() + 9) : 0;
          }
          ::close(fd);
          counts.Count(status);
          if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
    }
    for (auto& reader : readers) reader.join();
  };
}

// The relay's round trips (a relayed call from one participant to another),
// with `load` running beside them (none: quiet).
Figures Measure(const Load& load) {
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
  std::atomic<bool> running{bool(load)};
  LoadCounts counts;
  const Clock::time_point loadStart = Clock::now();
  std::thread loader;
  if (load) {
    loader = std::thread([&] {
      // The load stands in for clients on other machines: it runs in the idle
      // class (its threads inherit it), so that its sending and housekeeping
      // (removing stored files) never take a turn from the server or from the
      // two participants that measure. The server's own threads, its
      // receiving of every body included, run as they always do.
      const sched_param none{};
      pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
      load(meetingd, dir.filePath("meetingd-data"), running, counts);
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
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
  running = false;
  if (loader.joinable()) loader.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
  figures.peakRssMiB = double(PeakRssKiB(meetingd.Pid())) / 1024;
  figures.p50 = Percentile(samples, 0.5);
  figures.p99 = Percentile(samples, 0.99);
  figures.answeredPerSecond = load ? counts.answered / seconds : 0;
  figures.slowedShare = counts.answered > 0 ? double(counts.slowed) / counts.answered : 0;
  meetingd.Stop();
  return figures;
}

void Run(benchmark::State& state, const Load& load, const char* rateName) {
  Figures figures;
  for (auto _ : state) figures = Measure(load);
  if (!figures.error.empty()) return state.SkipWithError(figures.error.c_str());
  state.counters["p50_ms"] = figures.p50;
  state.counters["p99_ms"] = figures.p99;
  state.counters["peak_rss_mib"] = figures.peakRssMiB;
  if (load) {
    state.counters[rateName] = figures.answeredPerSecond;
    state.counters["slowed_share"] = figures.slowedShare;
  }
}

void RelayQuiet(benchmark::State& state) { Run(state, {}, ""); }
void RelayDuringLoginStorm(benchmark::State& state) {
  Run(state, LoginStorm(int(state.range(0)), false), "wrong_logins_per_s");
}
void RelayDuringLoginStormFromManyAddresses(benchmark::State& state) {
  Run(state, LoginStorm(int(state.range(0)), true), "wrong_logins_per_s");
}
void RelayDuringUploads(benchmark::State& state) { Run(state, Uploads(), "uploads_per_s"); }
void RelayDuringParallelUploads(benchmark::State& state) { Run(state, ParallelUploads(), "uploads_per_s"); }
void RelayDuringSlowDownloads(benchmark::State& state) { Run(state, SlowDownloads(), "downloads_per_s"); }

}  // namespace

BENCHMARK(RelayQuiet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayDuringLoginStorm)->Arg(25)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayDuringLoginStormFromManyAddresses)->Arg(25)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayDuringUploads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayDuringParallelUploads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelayDuringSlowDownloads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

TESSALY_BENCH_ROW("Relay p99 during a storm of wrong logins (16 clients of one address, 25/s) beside the quiet relay",
                  "RelayDuringLoginStorm/25/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "<= 2");
// As fast as the server answers (thousands a second): every request is a
// connection and a parse on the server's thread, slowed or not.
TESSALY_BENCH_ROW("Relay p99 during wrong logins as fast as answered (16 clients of one address) beside the quiet relay",
                  "RelayDuringLoginStorm/0/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "");
// Each login a key derivation (a new name from a new address): the work
// the event loop no longer does.
TESSALY_BENCH_ROW("Relay p99 during wrong logins from 250 addresses, each a key derivation (25/s) beside the quiet relay",
                  "RelayDuringLoginStormFromManyAddresses/25/iterations:1/real_time", "RelayQuiet/iterations:1/real_time",
                  "p99_ms", "ours/ref", "<= 2");
TESSALY_BENCH_ROW("Relay p99 during 40 MiB uploads (one after another) beside the quiet relay",
                  "RelayDuringUploads/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "<= 2");
// 24 uploads of 40 MiB at once from one address (those past the server's
// bounds are told 503 and try again): receiving and spooling bodies costs the
// loop a bounded slice.
TESSALY_BENCH_ROW("Relay p99 during 24 parallel 40 MiB uploads (one address, again and again) beside the quiet relay",
                  "RelayDuringParallelUploads/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "<= 3");
TESSALY_BENCH_ROW("Peak RSS (MiB) during 24 parallel 40 MiB uploads beside the quiet server",
                  "RelayDuringParallelUploads/iterations:1/real_time", "RelayQuiet/iterations:1/real_time",
                  "peak_rss_mib", "ours/ref", "<= 2");
// 24 readers of about 1 MiB/s each downloading a 48 MiB file at once: files
// are streamed as the readers drain them, never read whole.
TESSALY_BENCH_ROW("Relay p99 during 24 slow downloads of a 48 MiB file beside the quiet relay",
                  "RelayDuringSlowDownloads/iterations:1/real_time", "RelayQuiet/iterations:1/real_time", "p99_ms",
                  "ours/ref", "<= 3");
TESSALY_BENCH_ROW("Peak RSS (MiB) during 24 slow downloads of a 48 MiB file beside the quiet server",
                  "RelayDuringSlowDownloads/iterations:1/real_time", "RelayQuiet/iterations:1/real_time",
                  "peak_rss_mib", "ours/ref", "<= 2");
