// The tests run inside a COM apartment, as the host's code does in kavorind.exe.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <objbase.h>

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    doctest::Context context(argc, argv);
    const int status = context.run();
    CoUninitialize();
    return status;
}
