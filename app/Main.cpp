#include "app/Kr5EditApplication.h"
#include "midi/Utf8Check.h"
#include "model/UserFolders.h"

#if KR5_HAVE_RESOURCES
#include "Kr5Resources.h"
#endif

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
juce::JUCEApplicationBase* createApplication()
{
#if KR5_HAVE_RESOURCES
    return new Kr5EditApplication(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize);
#else
    // Without the archive the start-up says it cannot load its resources.
    return new Kr5EditApplication(nullptr, 0);
#endif
}

bool validUtf8(const char* text)
{
    const auto length = std::strlen(text);
    return firstInvalidUtf8(text, length) == length;
}

const char* const programName = "KR5-Edit";
} // namespace

// The framework makes strings of the arguments and of the environment as it
// starts, and its string writes past its buffer on some bytes that are not
// UTF-8: both are checked here, before it runs.
int main(int argc, char* argv[])
{
    // The program takes no arguments of its own, so one it cannot read is
    // left out with a word.
    std::vector<const char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i] == nullptr || validUtf8(argv[i]))
            arguments.push_back(argv[i]);
        else if (i == 0)
            arguments.push_back(programName);
        else
            std::fprintf(stderr, "%s: argument %d is not valid UTF-8 and is ignored.\n", programName, i);
    }
    arguments.push_back(nullptr);

    const auto problem = UserFolders::startProblem();
    if (problem.isNotEmpty())
    {
        std::fprintf(stderr,
                     "%s cannot start: %s\nNothing was read or written. Set it to a folder whose name is "
                     "valid UTF-8 and start again.\n",
                     programName, problem.replace("\n", "\n  ").toRawUTF8());
        return 2;
    }
    for (const auto& line : UserFolders::removeUnreadableValues())
        std::fprintf(stderr, "%s: %s\n", programName, line.toRawUTF8());

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main((int) arguments.size() - 1, arguments.data());
}
