// kavorind.exe: the Windows host program.
#include "runner_main.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previousInstance, PWSTR commandLine,
                    int showCommand) {
    return RunnerMain(instance, previousInstance, commandLine, showCommand);
}
