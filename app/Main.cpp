#include "app/Kr5EditApplication.h"

#if KR5_HAVE_RESOURCES
#include "Kr5Resources.h"
#endif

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
} // namespace

int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, (const char**) argv);
}
