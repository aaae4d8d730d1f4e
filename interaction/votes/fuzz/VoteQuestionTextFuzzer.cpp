// The editor's question text: any bytes parse without a fault, and a parsed
// text written back parses to the same questions.
#include "VoteQuestionText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<VoteQuestion> questions = VoteQuestionText::Parse(text);
    if (VoteQuestionText::Parse(VoteQuestionText::Format(questions)) != questions)
        std::abort();
    return 0;
}
