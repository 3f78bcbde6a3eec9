#include "shell/TamrinApplication.h"

#include <windows.h>

static juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Vantrel_TamrinApplication();
}

// A window program's entry point; the framework reads the command line from Windows itself.
int WINAPI WinMain (HINSTANCE, HINSTANCE, LPSTR, int)
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main();
}
