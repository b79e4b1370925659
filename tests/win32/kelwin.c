/* kelwin.c — a test-only Win32 helper for the tests that run kelmoor.exe under wine.
 *
 *   kelwin run PROGRAM ARG...        run PROGRAM (a Linux program such as
 *                                    Z:\usr\bin\zip) to its end, with every argument
 *                                    that is a Windows path turned into the Unix path
 *                                    wine maps it to; exit code: the program's
 *   kelwin argv FILE ARG...          append "[ARG]" for every argument as this
 *                                    program's C runtime split its command line,
 *                                    and a LF, to FILE
 *   kelwin ARG...                    with KELWIN_ARGV=FILE in the environment and
 *                                    no command above: the same for every ARG, so
 *                                    that a template can begin with those under test
 *   kelwin title FILE                append the console window's title (beside
 *                                    "detached": that one's window's) and a LF to FILE
 *   kelwin console TITLE CMDFILE OUT start the raw command line held in CMDFILE in a
 *                                    fresh console titled TITLE, its output in OUT;
 *                                    print its exit code and the console window's
 *                                    title afterwards
 *   kelwin detached CMDFILE OUT      start it without a console beside a top-level
 *                                    window with an empty title; print its exit code
 *                                    and every top-level window whose title changed
 *   kelwin hang FILE                 write FILE, then never end (a dearchiver that hangs)
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

typedef char* (CDECL *UnixNameFn)(LPCWSTR);

static int LooksLikeWindowsPath(const char* s) {
  if (strchr(s, '\\') != NULL) return 1;
  return ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':';
}

/* The Unix path of a Windows path, in a buffer of MAX_PATH * 4 bytes. */
static void UnixPath(const char* windows, char* out) {
  static UnixNameFn toUnix;
  char full[MAX_PATH];
  WCHAR wide[MAX_PATH];
  char* unix;
  if (toUnix == NULL)
    toUnix = (UnixNameFn)GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name");
  strcpy(out, windows);
  if (toUnix == NULL || GetFullPathNameA(windows, MAX_PATH, full, NULL) == 0) return;
  MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH);
  unix = toUnix(wide);
  if (unix == NULL) return;
  strcpy(out, unix);
  /* keep a final separator: "-d tmp\" names a directory */
  if (windows[strlen(windows) - 1] == '\\' && out[strlen(out) - 1] != '/') strcat(out, "/");
  HeapFree(GetProcessHeap(), 0, unix);
}

/* Appends one argument, quoted by the rules of the C runtime that splits it again. */
static void AppendArgument(char* line, const char* arg) {
  size_t n = strlen(line);
  int slashes = 0;
  if (n > 0) line[n++] = ' ';
  line[n++] = '"';
  for (; *arg; ++arg) {
    if (*arg == '\\') {
      ++slashes;
    } else {
      if (*arg == '"') { while (slashes-- >= 0) line[n++] = '\\'; }
      slashes = 0;
    }
    line[n++] = *arg;
  }
  while (slashes-- > 0) line[n++] = '\\';
  line[n++] = '"';
  line[n] = 0;
}

static DWORD Start(const char* application, char* line, DWORD flags, HANDLE output, int pump) {
  STARTUPINFOA start;
  PROCESS_INFORMATION child;
  DWORD code = 255;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  if (output != NULL) {
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_EXISTING, 0, NULL);
    start.hStdOutput = output;
    start.hStdError = output;
    SetHandleInformation(start.hStdInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  if (!CreateProcessA(application, line, NULL, NULL, TRUE, flags, NULL, NULL, &start, &child)) {
    DWORD error = GetLastError();
    /* wine now and then fails a start with ERROR_INTERNAL_ERROR, which Windows
       does not do: that one start is tried once more, and said so */
    if (error == ERROR_INTERNAL_ERROR) {
      fprintf(stderr, "kelwin: CreateProcess failed with error 1359 under wine; retried once\n");
      if (CreateProcessA(application, line, NULL, NULL, TRUE, flags, NULL, NULL, &start, &child))
        error = 0;
      else
        error = GetLastError();
    }
    if (error != 0) {
      fprintf(stderr, "kelwin: cannot start %s: %lu\n", line, error);
      return 254;
    }
  }
  /* Keep answering messages: a SetWindowTextA on our window waits for us. */
  while (pump && MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, INFINITE, QS_ALLINPUT) ==
                     WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return code;
}

/* An argument in the ANSI code page as UTF-8, in a buffer of MAX_PATH * 4 bytes. */
static void AnsiToUtf8(const char* ansi, char* out) {
  static WCHAR wide[MAX_PATH * 4];
  if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, MAX_PATH * 4) == 0 ||
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, MAX_PATH * 4, NULL, NULL) == 0)
    strcpy(out, ansi);
}

/* Starts a Linux program, without waiting, with a command line in UTF-8 (the Unix
   paths are): through CreateProcessW, so that no code page of ours changes it. */
static DWORD StartUtf8(const char* application, const char* line) {
  static WCHAR wideApplication[MAX_PATH], wideLine[8192];
  STARTUPINFOW start;
  PROCESS_INFORMATION child;
  MultiByteToWideChar(CP_UTF8, 0, application, -1, wideApplication, MAX_PATH);
  MultiByteToWideChar(CP_UTF8, 0, line, -1, wideLine, 8192);
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  if (!CreateProcessW(wideApplication, wideLine, NULL, NULL, TRUE, NORMAL_PRIORITY_CLASS, NULL, NULL,
                      &start, &child)) {
    fprintf(stderr, "kelwin: cannot start %s: %lu\n", line, GetLastError());
    return 254;
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return 0;
}

static char* ReadWhole(const char* name) {
  static char text[4096];
  FILE* f = fopen(name, "rb");
  size_t n = 0;
  if (f != NULL) {
    n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
  }
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  text[n] = 0;
  return text;
}

static HANDLE OutputFile(const char* name) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

static int AppendArguments(const char* name, int argc, char** argv, int first) {
  FILE* f = fopen(name, "ab");
  int i;
  if (f == NULL) return 1;
  for (i = first; i < argc; ++i) fprintf(f, "[%s]", argv[i]);
  fputc('\n', f);
  fclose(f);
  return 0;
}

static void Report(HANDLE out, const char* text) {
  DWORD done;
  WriteFile(out, text, (DWORD)strlen(text), &done, NULL);
}

/* ---- top-level windows and their titles ---- */
enum { kMaxWindows = 256 };
static struct { HWND window; char title[256]; } seen[kMaxWindows];
static int seenCount;

static BOOL CALLBACK Remember(HWND window, LPARAM) {
  if (seenCount < kMaxWindows) {
    seen[seenCount].window = window;
    GetWindowTextA(window, seen[seenCount].title, sizeof seen[seenCount].title);
    ++seenCount;
  }
  return TRUE;
}

static LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

int main(int argc, char** argv) {
  HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  char line[8192];
  if (argc >= 3 && strcmp(argv[1], "run") == 0) {
    /* Wine cannot wait for a Linux process: a shell runs the program and then
       leaves its exit code in a marker file, which we wait for. */
    int i;
    char path[MAX_PATH * 4], marker[MAX_PATH], markerUnix[MAX_PATH * 4], script[MAX_PATH * 9];
    char temp[MAX_PATH];
    FILE* f;
    int code = 255;
    GetTempPathA(MAX_PATH, temp);
    sprintf(marker, "%skelwin-%lu.done", temp, GetCurrentProcessId());
    DeleteFileA(marker);
    UnixPath(marker, markerUnix);
    sprintf(script, "\"$0\" \"$@\"; echo $? > '%s.tmp' && mv '%s.tmp' '%s'",
            markerUnix, markerUnix, markerUnix);
    line[0] = 0;
    AppendArgument(line, "Z:\\bin\\sh");
    AppendArgument(line, "-c");
    AppendArgument(line, script);
    UnixPath(argv[2], path);
    AppendArgument(line, path);
    for (i = 3; i < argc; ++i) {
      if (LooksLikeWindowsPath(argv[i])) {
        UnixPath(argv[i], path);
        AppendArgument(line, path);
      } else {
        AnsiToUtf8(argv[i], path);
        AppendArgument(line, path);
      }
    }
    if (StartUtf8("Z:\\bin\\sh", line) == 254) return 254;
    for (i = 0; i < 60000 && GetFileAttributesA(marker) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(5);
    f = fopen(marker, "rb");
    if (f != NULL) {
      if (fscanf(f, "%d", &code) != 1) code = 255;
      fclose(f);
    }
    DeleteFileA(marker);
    return code;
  }
  if (argc >= 3 && strcmp(argv[1], "argv") == 0) return AppendArguments(argv[2], argc, argv, 3);
  if (argc == 3 && strcmp(argv[1], "title") == 0) {
    char title[1024];
    /* beside "kelwin detached": its empty-titled window */
    char windowClass[64];
    HWND window = NULL;
    if (GetEnvironmentVariableA("KELWIN_CLASS", windowClass, sizeof windowClass) > 0)
      window = FindWindowA(windowClass, NULL);
    if (window == NULL) window = GetConsoleWindow();
    int n = GetWindowTextA(window, title, sizeof title);
    FILE* f = fopen(argv[2], "ab");
    if (f == NULL) return 1;
    fwrite(title, 1, n > 0 ? (size_t)n : 0, f);
    fputc('\n', f);
    fclose(f);
    return 0;
  }
  if (argc == 5 && strcmp(argv[1], "console") == 0) {
    char text[1200];
    DWORD code;
    HANDLE output = OutputFile(argv[4]);
    FreeConsole();
    if (!AllocConsole() || !SetConsoleTitleA(argv[2])) {
      Report(report, "kelwin: no console\n");
      return 1;
    }
    strcpy(line, ReadWhole(argv[3]));
    code = Start(NULL, line, NORMAL_PRIORITY_CLASS, output, 0);
    CloseHandle(output);
    sprintf(text, "exit %lu\n", code);
    Report(report, text);
    strcpy(text, "title ");
    GetWindowTextA(GetConsoleWindow(), text + 6, 1024);
    strcat(text, "\n");
    Report(report, text);
    return 0;
  }
  if (argc == 4 && strcmp(argv[1], "detached") == 0) {
    WNDCLASSA wc;
    HWND own;
    DWORD code;
    int i, changed = 0;
    char text[600];
    HANDLE output = OutputFile(argv[3]);
    char windowClass[64];
    /* a class of its own, handed down to "kelwin title" through the environment */
    sprintf(windowClass, "KelwinEmpty%lu", GetCurrentProcessId());
    SetEnvironmentVariableA("KELWIN_CLASS", windowClass);
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = windowClass;
    RegisterClassA(&wc);
    own = CreateWindowA(windowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, NULL, NULL,
                        wc.hInstance, NULL);
    if (own == NULL) {
      Report(report, "kelwin: no window\n");
      return 1;
    }
    EnumWindows(Remember, 0);
    strcpy(line, ReadWhole(argv[2]));
    code = Start(NULL, line, NORMAL_PRIORITY_CLASS | DETACHED_PROCESS, output, 1);
    CloseHandle(output);
    sprintf(text, "exit %lu\n", code);
    Report(report, text);
    for (i = 0; i < seenCount; ++i) {
      char now[256];
      if (!IsWindow(seen[i].window)) continue;  /* gone with another test's program */
      GetWindowTextA(seen[i].window, now, sizeof now);
      if (strcmp(now, seen[i].title) != 0) {
        sprintf(text, "changed [%s] -> [%s]\n", seen[i].title, now);
        Report(report, text);
        ++changed;
      }
    }
    sprintf(text, "changed %d\n", changed);
    Report(report, text);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "hang") == 0) {
    FILE* f = fopen(argv[2], "wb");
    if (f != NULL) fclose(f);
    Sleep(INFINITE);
  }
  if (GetEnvironmentVariableA("KELWIN_ARGV", line, sizeof line) > 0) return AppendArguments(line, argc, argv, 1);
  fprintf(stderr, "usage: kelwin run|argv|title|console|detached|hang ...\n");
  return 2;
}
