/*
 * Gives JUCE the function that creates the application object, then enters its main, which needs
 * it.
 */
#include "shell/TamrinApplication.h"

static juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Vantrel_TamrinApplication();
}

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
