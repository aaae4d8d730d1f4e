/*
 * Examines media files for the tests by running ffprobe, ffmpeg and ffplay through the shell. Each
 * command gets its path through Quote and is executed by Run; the answer is then taken from JSON,
 * comma-separated lines, raw pixels, error text or the exit code. The methods keep no state
 * between calls and start a new process each time.
 */
#include "MediaFileProbe.h"

#include <json/json.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace {
// Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs a shell command and returns its standard output (and the exit code).
std::string Run(const std::string& command, int* exitCode = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (exitCode)
            *exitCode = -1;
        return output;
    }
    char buffer[65536];
    size_t read;
    // The output is read to its end before pclose; a child facing a full pipe would otherwise wait
    // to write while this side waits for it to exit.
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1, the same as a pipe that could not
    // be opened.
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// ffprobe writes some numbers as JSON strings, such as "1.5", and others as plain numbers; both
// are taken. A missing entry or a text such as "N/A" gives the fallback.
double Number(const Json::Value& value, double fallback)
{
    if (value.isString()) {
        try {
            return std::stod(value.asString());
        } catch (...) {
            return fallback;
        }
    }
    return value.isNumeric() ? value.asDouble() : fallback;
}
}

const ProbedStream* ProbedFile::Find(const std::string& codecType) const
{
    for (const ProbedStream& stream : streams)
        if (stream.codecType == codecType)
            return &stream;
    return nullptr;
}

ProbedFile MediaFileProbe::Probe(const std::string& path)
{
    ProbedFile file;
    int exitCode = 0;
    // With -count_frames the file is decoded to fill in nb_read_frames. Standard error is joined
    // to the output so that file.error carries the tool's message on failure.
    const std::string output = Run("ffprobe -v error -count_frames -show_format -show_streams -of json "
                                   + Quote(path) + " 2>&1", &exitCode);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(output);
    if (exitCode != 0 || !Json::parseFromStream(builder, in, &root, &errors)) {
        file.error = output;
        return file;
    }
    file.formatName = root["format"]["format_name"].asString();
    file.duration = Number(root["format"]["duration"], -1);
    for (const Json::Value& entry : root["streams"]) {
        ProbedStream stream;
        stream.codecName = entry["codec_name"].asString();
        stream.codecType = entry["codec_type"].asString();
        // An audio entry has no width or height; jsoncpp then returns a null value, which asInt
        // turns into 0.
        stream.width = entry["width"].asInt();
        stream.height = entry["height"].asInt();
        stream.frameRate = entry["r_frame_rate"].asString();
        stream.frames = static_cast<long long>(Number(entry["nb_read_frames"], -1));
        stream.sampleRate = static_cast<int>(Number(entry["sample_rate"], 0));
        stream.channels = entry["channels"].asInt();
        stream.startTime = Number(entry["start_time"], 0);
        stream.duration = Number(entry["duration"], -1);
        file.streams.push_back(stream);
    }
    file.ok = true;
    return file;
}

// Decodes the file and discards the result, so what remains is the messages. A failure that
// printed nothing still gives a text, and an empty string means no error was reported.
std::string MediaFileProbe::DecodeErrors(const std::string& path)
{
    int exitCode = 0;
    std::string output = Run("ffmpeg -nostdin -v error -i " + Quote(path) + " -f null - 2>&1", &exitCode);
    if (exitCode != 0 && output.empty())
        output = "ffmpeg exit code " + std::to_string(exitCode);
    return output;
}

// The dummy driver lets this run without a sound device. Playback still going after 60 seconds is
// stopped by timeout, which then exits with 124.
int MediaFileProbe::PlayExitCode(const std::string& path)
{
    int exitCode = 0;
    Run("SDL_AUDIODRIVER=dummy timeout 60 ffplay -v error -nodisp -autoexit " + Quote(path)
            + " </dev/null >/dev/null 2>&1",
        &exitCode);
    return exitCode;
}

std::vector<uint8_t> MediaFileProbe::FrameRgb(const std::string& path, int index, int width, int height)
{
    // The index counts from 0. The backslash reaches ffmpeg and keeps the comma inside eq() from
    // ending the filter.
    const std::string output = Run("ffmpeg -nostdin -v error -i " + Quote(path) + " -vf 'select=eq(n\\,"
                                   + std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    // Three bytes per pixel: a 4 by 2 frame must give 24. An index past the end or another picture
    // size therefore returns an empty vector.
    if (output.size() != static_cast<size_t>(width) * height * 3)
        return {};
    return std::vector<uint8_t>(output.begin(), output.end());
}

std::vector<double> MediaFileProbe::PacketTimes(const std::string& path, const std::string& codecType)
{
    // Any type other than "audio" selects the first video stream.
    const std::string selector = codecType == "audio" ? "a:0" : "v:0";
    const std::string output = Run("ffprobe -v error -select_streams " + selector
                                   + " -show_entries packet=pts_time -of csv=p=0 " + Quote(path) + " 2>/dev/null");
    std::vector<double> times;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // Lines without a leading number are skipped, so the result can be shorter than the packet
        // count. Times stay in the order ffprobe lists them.
        try {
            times.push_back(std::stod(line));
        } catch (...) {
        }
    }
    return times;
}

std::vector<double> MediaFileProbe::KeyFrameTimes(const std::string& path)
{
    const std::string output = Run("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags -of csv=p=0 "
                                   + Quote(path) + " 2>/dev/null");
    std::vector<double> times;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        // The flags follow the comma, and K marks a key frame: "1.200000,K__" adds 1.2, while
        // "1.240000,___" is passed over.
        if (comma == std::string::npos || line.find('K', comma) == std::string::npos)
            continue;
        try {
            times.push_back(std::stod(line.substr(0, comma)));
        } catch (...) {
        }
    }
    return times;
}
