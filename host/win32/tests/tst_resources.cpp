// The resources built into kavorind.exe: icon 101, the version block and the manifest.
#include "resource.h"
#include "support.h"

#include <doctest/doctest.h>

#include <cstdio>
#include <string>

namespace {

// The program is looked for in the same folder as the running test executable, so both must be
// built into one folder for any test here to find it.
std::wstring programPath() {
    return test_support::executableDirectory() + L"\\kavorind.exe";
}

// kavorind.exe loaded for its resources only.
class ProgramImage {
public:
    // Loading with these two flags maps the file only so its resources can be looked up, without
    // running its code; if loading fails, module stays null, and each test REQUIREs it before use.
    ProgramImage()
        : module(LoadLibraryExW(programPath().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramImage() {
        if (module)
            FreeLibrary(module);
    }
    // Copying is deleted because a copy would call FreeLibrary a second time on the same module.
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;

    // Gives one resource's raw bytes, or an empty string when the id and type are not found or the
    // data cannot be locked, so callers size-check the result before casting it.
    std::string resource(LPCWSTR id, LPCWSTR type) const {
        HRSRC found = FindResourceW(module, id, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        // The length comes from SizeofResource, not from a terminator, so icon and bitmap data
        // with zero bytes inside are copied whole.
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    }

    HMODULE module;
};

#pragma pack(push, 2)
// The packing above keeps the entry at 14 bytes with nothing between its fields, the layout the
// group resource stores; otherwise sizeof would be 16 and the size check below would change.
struct IconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // The id of the RT_ICON resource that holds this entry's image, looked up at the second
    // resource call.
    WORD id;
};
#pragma pack(pop)

} // namespace

TEST_CASE("Icon 101 is one 48 by 48 image with an alpha channel") {
    ProgramImage image;
    REQUIRE(image.module);
    const std::string group = image.resource(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
    // Guards the two casts that follow: a 6-byte directory plus one 14-byte entry, so at least 20
    // bytes.
    REQUIRE(group.size() >= sizeof(IconDirectory) + sizeof(IconDirectoryEntry));
    const auto* directory = reinterpret_cast<const IconDirectory*>(group.data());
    CHECK(directory->type == 1);
    REQUIRE(directory->count == 1);
    const auto* entry =
        reinterpret_cast<const IconDirectoryEntry*>(group.data() + sizeof(IconDirectory));
    CHECK(entry->width == 48);
    CHECK(entry->height == 48);
    CHECK(entry->bitCount == 32);

    const std::string icon = image.resource(MAKEINTRESOURCEW(entry->id), RT_ICON);
    // 48 × 48 pixels at 4 bytes each is 9216 bytes of pixel data after the header, enough for the
    // alpha loop below.
    REQUIRE(icon.size() >= sizeof(BITMAPINFOHEADER) + 48 * 48 * 4);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(icon.data());
    CHECK(header->biBitCount == 32);
    // The alpha channel is used: some pixels are transparent, some opaque.
    const auto* pixels = reinterpret_cast<const BYTE*>(icon.data() + header->biSize);
    // The pixel bytes start biSize bytes into the resource, and byte 3 of each 4-byte pixel is the
    // one read as alpha.
    int transparent = 0;
    int opaque = 0;
    for (int i = 0; i < 48 * 48; ++i) {
        // Each comparison adds 0 or 1, and an alpha between 1 and 254 counts toward neither total.
        transparent += pixels[i * 4 + 3] == 0;
        opaque += pixels[i * 4 + 3] == 255;
    }
    CHECK(transparent > 0);
    CHECK(opaque > 0);

    // The system must be able to build a 48 by 48 icon handle (TRUE asks for an icon, not a
    // cursor) from the same bytes; the handle is destroyed at once because only its creation is
    // under test.
    HICON handle = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(icon.data())),
                                            DWORD(icon.size()), TRUE, 0x00030000, 48, 48, 0);
    CHECK(handle != nullptr);
    if (handle)
        DestroyIcon(handle);
}

TEST_CASE("The version block names version 1.0.9+18 of kavorind, U.S. English, code page 1252") {
    const std::wstring path = programPath();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    REQUIRE(size > 0);
    std::string block(size, '\0');
    REQUIRE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the root block, the fixed VS_FIXEDFILEINFO structure.
    REQUIRE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG puts its second argument in the high word, so MS = 1.0 and LS = 9.18: the version
    // parts 1, 0, 9 and 18 of 1.0.9+18.
    CHECK(fixed->dwFileVersionMS == MAKELONG(0, 1));
    CHECK(fixed->dwFileVersionLS == MAKELONG(18, 9));
    CHECK(fixed->dwProductVersionMS == MAKELONG(0, 1));
    CHECK(fixed->dwProductVersionLS == MAKELONG(18, 9));
    CHECK(fixed->dwFileType == VFT_APP);

    // Translation is an array of WORD pairs and length counts bytes, so 4 bytes hold one language
    // and code-page pair.
    WORD* translation = nullptr;
    REQUIRE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translation), &length));
    REQUIRE(length >= 4);
    CHECK(translation[0] == 0x0409);
    CHECK(translation[1] == 1252);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"CompanyName", L"com.kavorind"},      {L"FileDescription", L"kavorind"},
        {L"FileVersion", L"1.0.9+18"},          {L"InternalName", L"kavorind"},
        {L"OriginalFilename", L"kavorind.exe"}, {L"ProductName", L"kavorind"},
        {L"ProductVersion", L"1.0.9+18"},
    };
    for (const auto& [name, expected] : strings) {
        CAPTURE(test_support::toUtf8(name));
        wchar_t* value = nullptr;
        // The sub-block name is the language and code page in hex, 0409 and 04e4 (1252), which
        // matches the translation checked above.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        REQUIRE(
            VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        CHECK(test_support::toUtf8(value) == test_support::toUtf8(expected));
    }
}

TEST_CASE(
    "The manifest runs the program as the invoking user, DPI aware per monitor, on Windows 10") {
    ProgramImage image;
    REQUIRE(image.module);
    const std::string manifest = image.resource(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    REQUIRE_FALSE(manifest.empty());
    // The manifest is searched as plain text, so attribute order and spacing are free, but the
    // quoting in each part must match exactly.
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        CAPTURE(part);
        CHECK(manifest.find(part) != std::string::npos);
    }
}

TEST_CASE("kavorind.exe is a Windows GUI program") {
    // Only the first 4096 bytes are read, and the bound check below makes sure the NT headers lie
    // inside them.
    FILE* file = _wfopen(programPath().c_str(), L"rb");
    REQUIRE(file);
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    REQUIRE(bytes.size() >= sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    REQUIRE(dos->e_magic == IMAGE_DOS_SIGNATURE);
    REQUIRE(size_t(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS) <= bytes.size());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(bytes.data() + dos->e_lfanew);
    REQUIRE(nt->Signature == IMAGE_NT_SIGNATURE);
    CHECK(nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI);
}
