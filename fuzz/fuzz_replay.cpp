// A flight recording read back from any bytes, as `rotordesk-demo
// --replay FILE` reads it: the input is the file.
//
// Promises, for every input:
//   - a refusal gives no frames, no note and one line of reason that
//     names the file; an acceptance gives no reason, at least one frame
//     and at most one per newline, times from 0 to 2^40 ms that never
//     fall, and a note exactly when the file does not end with a newline;
//   - a line counts only with its newline: the file cut after its last
//     newline reads the same frames (or is refused for the same reason)
//     and without a note;
//   - a line longer than REPLAY_LINE_LIMIT refuses the file: the whole
//     lines of the input followed by such a line are refused, for that
//     line when the whole lines alone are a recording or there are none.
// A broken promise aborts (a finding), as does any sanitizer report.
#include "fuzz/fuzz_support.h"
#include "monitor/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ReadBack {
    int result;
    std::vector<RecordedFrame> frames;
    std::string error, note;
};

const std::string &RecordingPath()
{
    static const std::string path = FuzzScratchDir() + "/replay.csv";
    return path;
}

ReadBack ReadBytesBack(const std::string &bytes)
{
    FuzzWriteFile(RecordingPath(), reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    ReadBack back{-1, {}, "?", "?"};
    back.result = ReadRecording(RecordingPath().c_str(), &back.frames, &back.error, &back.note);
    return back;
}

[[noreturn]] void Fail(const char *what, const ReadBack &back)
{
    std::fprintf(stderr, "rotordesk fuzz: %s (result %d, %zu frames, error \"%s\", note \"%s\")\n",
                 what, back.result, back.frames.size(), back.error.c_str(), back.note.c_str());
    std::abort();
}

bool OneLineNamingTheFile(const std::string &text)
{
    return text.find('\n') == std::string::npos &&
           text.find(RecordingPath()) != std::string::npos;
}

bool SameFrames(const std::vector<RecordedFrame> &a, const std::vector<RecordedFrame> &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const RecordedFrame &x, const RecordedFrame &y) {
               return x.timeMs == y.timeMs && std::memcmp(x.payload, y.payload, sizeof x.payload) == 0;
           });
}

void CheckAnswer(const ReadBack &back, const std::string &bytes)
{
    if (back.result == 0) {
        if (!back.frames.empty() || !back.note.empty() || back.error.empty() ||
            !OneLineNamingTheFile(back.error))
            Fail("a refusal is not one line of reason alone", back);
        return;
    }
    if (back.result != 1 || !back.error.empty() || back.frames.empty())
        Fail("an acceptance is not frames alone", back);
    if (back.frames.size() > size_t(std::count(bytes.begin(), bytes.end(), '\n')))
        Fail("more frames than lines", back);
    int64_t last = 0;
    for (const RecordedFrame &frame : back.frames) {
        if (frame.timeMs < last || frame.timeMs > (int64_t(1) << 40))
            Fail("a time falls or lies outside 0 to 2^40 ms", back);
        last = frame.timeMs;
    }
    const bool cut = !bytes.empty() && bytes.back() != '\n';
    if (cut != !back.note.empty() || (cut && !OneLineNamingTheFile(back.note)))
        Fail("a note without a cut last line, or a cut last line without a note", back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const ReadBack back = ReadBytesBack(bytes);
    CheckAnswer(back, bytes);

    // The whole lines alone: the same answer, without a note.
    const size_t lastNewline = bytes.rfind('\n');
    const std::string whole = lastNewline == std::string::npos ? "" : bytes.substr(0, lastNewline + 1);
    const long long wholeLines = std::count(whole.begin(), whole.end(), '\n');
    ReadBack wholeBack = back;
    if (whole.size() != bytes.size() && !whole.empty()) {
        wholeBack = ReadBytesBack(whole);
        CheckAnswer(wholeBack, whole);
        const std::string cutAlone =
            ", the last line (" + std::to_string(wholeLines + 1) + ") is incomplete";
        const bool sameAnswer =
            back.result == 1 ? wholeBack.result == 1 && SameFrames(back.frames, wholeBack.frames)
                             : wholeBack.result == 0 && (back.error == wholeBack.error ||
                                                         back.error == wholeBack.error + cutAlone);
        if (!sameAnswer)
            Fail("the cut last line changed what the whole lines read", wholeBack);
    }

    // The whole lines and then one line over the limit.
    static const std::string overTheLimit = [] {
        std::string cells;
        while (cells.size() <= REPLAY_LINE_LIMIT)
            cells += "0,";
        return cells;
    }();
    const std::string endless = whole + overTheLimit;
    const ReadBack endlessBack = ReadBytesBack(endless);
    CheckAnswer(endlessBack, endless);
    const std::string tooLong = RecordingPath() + " line " + std::to_string(wholeLines + 1) +
                                ": longer than " + std::to_string(REPLAY_LINE_LIMIT) +
                                " bytes, not a recording";
    if (endlessBack.result != 0 ||
        ((whole.empty() || wholeBack.result == 1) && endlessBack.error != tooLong))
        Fail("a line over the limit did not refuse the file for that line", endlessBack);
    return 0;
}
