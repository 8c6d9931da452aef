/*
 * Catches fatal signals and writes a text report with registers, backtrace, threads and memory map
 * before letting the signal end the process. InstallCrashReport does the preparation ahead of
 * time: it copies the report path and alert text into global buffers, primes backtrace and then
 * points the signals at OnFatalSignal. That handler lets the first faulting thread write while
 * others wait. Its own text goes through SignalSafeWriter, which formats in a fixed buffer and
 * calls write directly, since heap and stdio may be unusable at that moment.
 */
#include <HalvanePlatform/CrashReport.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kMaxFrames = 128;

// Filled by InstallCrashReport before it sets the handlers, so the handler can read both texts
// without allocating.
char g_reportPath[4096];
char g_alertText[2048];
// Big enough for backtrace() and the report writer after a stack overflow.
alignas(16) char g_alternateStack[128 * 1024];
// Thread id of the thread writing a report; 0 while none is.
std::atomic<long> g_reportingThread{0};

// The kernel's thread id, the same number that names the thread's folder under /proc/self/task,
// which lets the thread list mark the faulting one.
long CurrentThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// Accumulates text in a fixed buffer and hands it to write(2) when full.
class SignalSafeWriter {
public:
    explicit SignalSafeWriter(int fd) : m_fd(fd) {}
    ~SignalSafeWriter() { Flush(); }

    void Text(const char* text)
    {
        for (; *text; ++text)
            Char(*text);
    }

    void Unsigned(std::uint64_t value)
    {
        // Digits come out lowest first and are sent in reverse: 305 is stored as 5, 0, 3. The do
        // loop makes 0 print as one digit, and the largest 64-bit value needs 20 places.
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            Char(digits[--count]);
    }

    void Signed(std::int64_t value)
    {
        if (value < 0) {
            Char('-');
            // Negating as unsigned gives the right magnitude even for the lowest int64 value,
            // whose positive counterpart does not fit the signed type.
            Unsigned(0 - static_cast<std::uint64_t>(value));
        } else {
            Unsigned(static_cast<std::uint64_t>(value));
        }
    }

    void Hex(std::uint64_t value)
    {
        static const char kDigits[] = "0123456789abcdef";
        Text("0x");
        // Goes from the top four bits down without skipping zeros, so 0x1f prints as
        // 0x000000000000001f.
        for (int shift = 60; shift >= 0; shift -= 4)
            Char(kDigits[(value >> shift) & 0xF]);
    }

    // Writes what is buffered; false (with errno set) when write(2) failed.
    bool Flush()
    {
        const char* data = m_buffer;
        // write may take only part of the data, so pointer and count move on until nothing is
        // left.
        while (m_used > 0) {
            ssize_t written = write(m_fd, data, m_used);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // Keeps the first error and drops the buffer, so that Char has room again after a
                // failed flush. Later flushes return false even when their own write succeeds.
                if (m_error == 0)
                    m_error = written < 0 ? errno : EIO;
                m_used = 0;
                return false;
            }
            data += written;
            m_used -= static_cast<std::size_t>(written);
        }
        return m_error == 0;
    }

    int Error() const { return m_error; }

private:
    void Char(char c)
    {
        if (m_used == sizeof m_buffer)
            Flush();
        m_buffer[m_used++] = c;
    }

    int m_fd;
    int m_error = 0;
    std::size_t m_used = 0;
    char m_buffer[1024];
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic exception)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "unexpected signal";
    }
}

// Copies a small /proc file (a thread's name) without its trailing newline.
void AppendFileLine(SignalSafeWriter& out, const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char line[64];
    ssize_t count = read(fd, line, sizeof line - 1);
    close(fd);
    if (count <= 0)
        return;
    line[count] = '\0';
    if (char* newline = std::strchr(line, '\n'))
        *newline = '\0';
    out.Text(line);
}

void AppendWholeFile(SignalSafeWriter& out, const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char chunk[512];
    for (;;) {
        ssize_t count = read(fd, chunk, sizeof chunk - 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        chunk[count] = '\0';
        out.Text(chunk);
    }
    close(fd);
}

// Lists every thread of the process by id and name (getdents64 is
// async-signal-safe; opendir would allocate).
void AppendThreadList(SignalSafeWriter& out, long faultingThread)
{
    int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct LinuxDirent64 {
        std::uint64_t inode;
        std::int64_t offset;
        unsigned short length;
        unsigned char type;
        // Only the first byte of the name: the record runs on for length bytes, so entries are
        // read in place and stepped over by length, not by the struct's size.
        char name[1];
    };
    alignas(8) char entries[2048];
    for (;;) {
        long count = syscall(SYS_getdents64, fd, entries, sizeof entries);
        if (count <= 0)
            break;
        for (long at = 0; at < count;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(entries + at);
            at += entry->length;
            // Skips "." and ".."; the other names are thread ids.
            if (entry->name[0] < '0' || entry->name[0] > '9')
                continue;
            // At most 16 + 24 + 5 characters and a terminator, 46 of the 64 bytes.
            char path[64] = "/proc/self/task/";
            std::strncat(path, entry->name, 24);
            std::strcat(path, "/comm");
            out.Text("  ");
            out.Text(entry->name);
            out.Text(" \"");
            AppendFileLine(out, path);
            out.Text("\"");
            long id = 0;
            for (const char* digit = entry->name; *digit; ++digit)
                id = id * 10 + (*digit - '0');
            if (id == faultingThread)
                out.Text(" (faulting)");
            out.Text("\n");
        }
    }
    close(fd);
}

void AppendRegisters(SignalSafeWriter& out, const void* context)
{
#if defined(__x86_64__)
    if (!context)
        return;
    // The context holds the registers as they were when the signal struck, not those of the
    // running handler.
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* regs = uc->uc_mcontext.gregs;
    out.Text("instruction pointer: ");
    out.Hex(static_cast<std::uint64_t>(regs[REG_RIP]));
    out.Text("\nstack pointer: ");
    out.Hex(static_cast<std::uint64_t>(regs[REG_RSP]));
    out.Text("\nframe pointer: ");
    out.Hex(static_cast<std::uint64_t>(regs[REG_RBP]));
    out.Text("\n");
#else
    (void)out;
    (void)context;
#endif
}

// Writes the report; returns 0 on success, else the errno of the failed write.
int WriteReport(int fd, int signal, const siginfo_t* info, const void* context)
{
    long thread = CurrentThreadId();
    SignalSafeWriter out(fd);
    out.Text("Halvane crash report\nsignal: ");
    out.Signed(signal);
    out.Text(" ");
    out.Text(SignalName(signal));
    out.Text("\ncode: ");
    out.Signed(info ? info->si_code : 0);
    out.Text("\nfault address: ");
    out.Hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
    out.Text("\nprocess: ");
    out.Signed(getpid());
    out.Text("\nfaulting thread: ");
    out.Signed(thread);
    out.Text("\n");
    AppendRegisters(out, context);

    out.Text("\nbacktrace of thread ");
    out.Signed(thread);
    out.Text(" (innermost first; the first frames are the signal handler):\n");
    // backtrace_symbols_fd writes straight to the descriptor, so the buffered text has to go out
    // first to stay above the frames.
    out.Flush();
    void* frames[kMaxFrames];
    int frameCount = backtrace(frames, static_cast<int>(kMaxFrames));
    backtrace_symbols_fd(frames, frameCount, fd);

    out.Text("\nthreads:\n");
    AppendThreadList(out, thread);
    out.Text("\nmemory map:\n");
    AppendWholeFile(out, "/proc/self/maps");
    // Has to come before Error is read: the destructor's flush would run after the return value is
    // taken.
    out.Flush();
    return out.Error();
}

void WriteNotice(const char* text, int errorCode)
{
    SignalSafeWriter out(STDOUT_FILENO);
    out.Text(text);
    // A negative code means the text stands alone; code 13 adds "13 " and a newline.
    if (errorCode >= 0) {
        out.Unsigned(static_cast<unsigned>(errorCode));
        out.Text(" \n");
    }
}

// Restores the default action and sends the signal again, so the process ends with the status of
// the original signal. Called from the handler, where the signal is blocked, raise leaves it
// pending until the handler returns.
void EndBySignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    int savedErrno = errno;
    long thread = CurrentThreadId();
    long expected = 0;
    // On failure the exchange puts the holder's id into expected, which tells a fault of this
    // thread from one of another. The id is not set back to 0, so no second report is started.
    if (!g_reportingThread.compare_exchange_strong(expected, thread)) {
        // A fault inside the report itself ends the process at once; another
        // thread's fault waits for the report already being written.
        if (expected == thread) {
            EndBySignal(signal);
            return;
        }
        for (;;)
            pause();
    }

    int fd = open(g_reportPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        WriteNotice("CreateFile failed. Error: ", errno);
    } else {
        int error = WriteReport(fd, signal, info, context);
        close(fd);
        if (error == 0)
            WriteNotice("Minidump created.\n", -1);
        else
            WriteNotice("MiniDumpWriteDump failed. Error: ", error);
    }
    if (g_alertText[0] != '\0') {
        SignalSafeWriter err(STDERR_FILENO);
        err.Text(g_alertText);
        err.Text("\n");
    }
    errno = savedErrno;
    EndBySignal(signal);
}

bool CopyText(char* destination, std::size_t capacity, const char* text)
{
    std::size_t length = std::strlen(text);
    if (length >= capacity)
        return false;
    std::memcpy(destination, text, length + 1);
    return true;
}

} // namespace

bool InstallCrashReport(const char* reportPath, const char* alertText)
{
    if (!reportPath || reportPath[0] == '\0')
        return false;
    if (!alertText)
        alertText = "";
    // Both lengths are checked before either copy, so a refused call leaves the earlier texts as
    // they were. A path of 4095 characters fits with its terminator; one of 4096 does not.
    if (std::strlen(reportPath) >= sizeof g_reportPath || std::strlen(alertText) >= sizeof g_alertText)
        return false;
    CopyText(g_reportPath, sizeof g_reportPath, reportPath);
    CopyText(g_alertText, sizeof g_alertText, alertText);

    // backtrace() loads the unwinder on first use, which allocates: do it now.
    void* primer[2];
    backtrace(primer, 2);

    // After a stack overflow the normal stack has no room for a handler, so SA_ONSTACK below moves
    // it to this one. sigaltstack applies to the calling thread only.
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    bool installed = true;
    // sigaction stands left of the && so that each signal is still tried after an earlier one has
    // failed.
    for (int signal : kFatalSignals)
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}

} // namespace Platform
