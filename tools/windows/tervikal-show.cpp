// tervikal-show.exe: the host's way into a show on Windows, as the Linux
// launcher is. It checks the show folder with emnesjekk.exe beside it and
// shows its report in a message box when the folder is not fit to play;
// without FOLDER it asks for one, opening at the shipped show; it keeps the
// display awake while the show plays and says why a show stopped.
#include "cli.h"

#include <shobjidl.h>
#include <string>
#include <windows.h>

static const char *const me = "tervikal-show";
static const char *const usage = "usage: tervikal-show [--fullscreen] [--silent] [FOLDER]\n"
                                 "       tervikal-show --new FOLDER\n";
static const char *const about =
    "Plays the answer board's show in FOLDER, or asks for a folder, opening at the\n"
    "shipped show, when none is given, after checking with emnesjekk that every\n"
    "file the game needs is there and loads and that the topic file is sound.\n"
    "--new makes FOLDER, which must be new or empty, a copy of the shipped show\n"
    "to edit.\n\n"
    "      --fullscreen   play full screen at 1024 x 768 instead of in a window\n"
    "      --silent       play with no sound device (SDL's dummy audio driver)\n"
    "      --new          make a new show folder instead of playing\n" HELPLINES
    "\nExit status: 0 after a show, 1 when the folder or its topic file is not fit\n"
    "to play or the game stops on an error, 2 when the arguments are wrong.\n";

static std::wstring wide(const std::string &s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
    w.resize(w.size() - 1);
    return w;
}

static std::string narrow(const std::wstring &w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s((size_t)(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

// The message to the host: in a box, and on stderr for a console.
static void tell(const std::string &text, UINT icon) {
    fprintf(stderr, "%s: %s\n", me, text.c_str());
    MessageBoxW(nullptr, wide(text).c_str(), L"Tervikal", MB_OK | icon);
}

// The folder this program is in, where the game, the checker and the
// shipped show are.
static std::wstring home(void) {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, &path[0], (DWORD)path.size());
    path.resize(n);
    return path.substr(0, path.find_last_of(L'\\'));
}

// Runs the program with the command line, in dir; returns its exit status
// and, when out is given, what it wrote; -1 when it does not start.
static int run(const std::wstring &program, const std::wstring &line, const std::wstring &dir,
               std::string *out) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readend = nullptr, writeend = nullptr;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (out) {
        if (!CreatePipe(&readend, &writeend, &inherit, 0)) return -1;
        SetHandleInformation(readend, HANDLE_FLAG_INHERIT, 0);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = si.hStdError = writeend;
    }
    std::wstring cmd = L"\"" + program + L"\" " + line;
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, out != nullptr,
                                  CREATE_NO_WINDOW, nullptr, dir.c_str(), &si, &pi);
    if (writeend) CloseHandle(writeend);
    if (!started) {
        if (readend) CloseHandle(readend);
        return -1;
    }
    if (out) {
        char buf[4096];
        DWORD n;
        while (ReadFile(readend, buf, sizeof buf, &n, nullptr) && n > 0) out->append(buf, n);
        CloseHandle(readend);
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (int)status;
}

// A folder the host picks, starting at start; empty when they cancel.
static std::wstring pickfolder(const std::wstring &start) {
    std::wstring picked;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
        return picked;
    IFileOpenDialog *dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&dialog)))) {
        DWORD options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
        dialog->SetTitle(L"Tervikal: choose a show folder");
        IShellItem *folder = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
            dialog->SetFolder(folder);
            folder->Release();
        }
        IShellItem *result = nullptr;
        if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(&result))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                picked = path;
                CoTaskMemFree(path);
            }
            result->Release();
        }
        dialog->Release();
    }
    CoUninitialize();
    return picked;
}

// Copies every file of the shipped show into folder, which must be new or
// empty. Returns 0, or 1 after telling the host why not.
static int newshow(const std::wstring &shipped, const std::wstring &folder) {
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        tell("cannot make the folder " + narrow(folder), MB_ICONERROR);
        return 1;
    }
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &f);
    bool empty = true;
    if (h != INVALID_HANDLE_VALUE) {
        do empty = empty && (!wcscmp(f.cFileName, L".") || !wcscmp(f.cFileName, L".."));
        while (FindNextFileW(h, &f));
        FindClose(h);
    }
    if (!empty) {
        tell(narrow(folder) +
                 " already holds files: --new makes a show only in a new or empty folder",
             MB_ICONERROR);
        return 1;
    }
    h = FindFirstFileW((shipped + L"\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) {
        tell("the shipped show is missing from " + narrow(shipped), MB_ICONERROR);
        return 1;
    }
    do {
        if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring name = f.cFileName;
        if (!CopyFileW((shipped + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), TRUE)) {
            FindClose(h);
            tell("cannot copy " + narrow(name) + " into " + narrow(folder), MB_ICONERROR);
            return 1;
        }
    } while (FindNextFileW(h, &f));
    FindClose(h);
    printf("%s: a new show in %s\n", me, narrow(folder).c_str());
    return 0;
}

int main(int argc, char **argv) {
    // A windowed program has no console of its own; started from one, it
    // writes its help and messages there, unless they go elsewhere already.
    if (!GetStdHandle(STD_OUTPUT_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!freopen("CONOUT$", "w", stdout) || !freopen("CONOUT$", "w", stderr)) return 1;
    }
    static const option options[] = {
        {"fullscreen", no_argument, nullptr, 'f'}, {"silent", no_argument, nullptr, 's'},
        {"new", no_argument, nullptr, 'n'},        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},    {nullptr, 0, nullptr, 0}};
    plainoutput();
    bool full = false, silent = false, make = false;
    int c;
    while ((c = nextoption(argc, argv, me, usage, options)) != -1) {
        if (c == 'f')
            full = true;
        else if (c == 's')
            silent = true;
        else if (c == 'n')
            make = true;
        else if (c == 'h') {
            fputs(usage, stdout);
            fputs(about, stdout);
            return 0;
        } else if (c == 'V') {
            printversion(me);
            return 0;
        }
    }
    if (argc - optind > 1) usageerror(me, usage, "one FOLDER at most");
    if (make && argc - optind != 1) usageerror(me, usage, "--new needs the FOLDER to make");
    const std::wstring dir = home();
    const std::wstring shipped = dir + L"\\show";
    std::wstring folder = optind < argc ? wide(argv[optind]) : std::wstring();
    if (make) return newshow(shipped, folder);
    if (folder.empty()) folder = pickfolder(shipped);
    if (folder.empty()) return 0;
    wchar_t full_path[32768];
    if (GetFullPathNameW(folder.c_str(), 32768, full_path, nullptr)) folder = full_path;

    std::string report;
    int checked = run(dir + L"\\emnesjekk.exe", L"\"" + folder + L"\"", folder, &report);
    if (checked != 0) {
        tell(checked < 0 ? "emnesjekk.exe is missing beside tervikal-show.exe"
                         : "The show in " + narrow(folder) + " cannot be played:\n\n" + report,
             MB_ICONERROR);
        return 1;
    }
    if (silent) SetEnvironmentVariableW(L"SDL_AUDIODRIVER", L"dummy");
    // Neither the screen saver nor sleep while the show plays; the state
    // ends with this thread, however the show ends.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    int status = run(dir + L"\\tervikal.exe", full ? L"-f" : L"", folder, nullptr);
    SetThreadExecutionState(ES_CONTINUOUS);
    if (status < 0) {
        tell("tervikal.exe is missing beside tervikal-show.exe", MB_ICONERROR);
        return 1;
    }
    if (status != 0) {
        WIN32_FILE_ATTRIBUTE_DATA a;
        std::wstring errortxt = folder + L"\\error.txt";
        bool fresh = GetFileAttributesExW(errortxt.c_str(), GetFileExInfoStandard, &a) &&
                     CompareFileTime(&a.ftLastWriteTime, &before) >= 0;
        tell(fresh ? "The show stopped; error.txt in " + narrow(folder) + " says why."
                   : "The show stopped with status " + std::to_string(status) + ".",
             MB_ICONWARNING);
    }
    return status;
}
