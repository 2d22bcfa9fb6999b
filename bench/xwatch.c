/* Starts a program under the X server in DISPLAY and times, from just before the
 * start, what the user sees: its first top-level window mapped ("map"), or the
 * first frame of a colourful video inside that window ("picture"), judged by the
 * window's pixels as the screen shows them.
 *
 *   bench_xwatch map|picture TIMEOUT_S PROGRAM [ARGS...]
 *
 * Prints "pid N START" at once, "map S C" or "picture S C" when seen (S seconds since
 * the start, C CPU seconds the program had used by then), "timeout"
 * otherwise, and keeps the program running until its own standard input ends; then
 * ends it (SIGTERM, SIGKILL after 10 s) and prints "exit STATUS". Meant for a
 * private X server with no other clients and no window manager.
 *
 * Meanwhile each line on standard input is a command acting as the user would and
 * timing what the screen shows in a rectangle of it (root coordinates):
 *   region X Y W H            the rectangle watched from now on, relative to the
 *                             program's window        -> "ok WX WY" (the window's place)
 *   focus                     keyboard focus to the program's window        -> "ok"
 *   move X Y                  the pointer to X,Y                            -> "ok"
 *   key KEYSYM COND           press and release a key, then wait for COND
 *   click X Y COND            left button press and release at X,Y, then COND
 *   wait COND                 only wait for COND
 * where COND is "change T" (the rectangle differs from how it was just before the
 * input), "colour RRGGBB T" (most of it shows that colour), "still MS T" (it stayed
 * the same for MS milliseconds) or "none"; T is a timeout in seconds. Answers
 * "done SENT SEEN": monotonic-clock seconds of the input and of the sight, or
 * "timeout SENT".
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

/* Windows vanish under us while the program starts and ends: ignore such errors. */
static int IgnoreError(Display *dpy, XErrorEvent *e)
{
    (void)dpy;
    (void)e;
    return 0;
}

/* The largest viewable top-level window, at least 64x64. Only the watched program
 * draws on this server, so every top-level window is one of its own. */
static Window ShownWindow(Display *dpy, int *w, int *h)
{
    Window root_ret, parent_ret, *children = NULL;
    unsigned int n = 0;
    Window best = None;
    long best_area = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_ret, &parent_ret, &children, &n))
        return None;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable || a.class != InputOutput)
            continue;
        const long area = (long)a.width * a.height;
        if (a.width >= 64 && a.height >= 64 && area > best_area) {
            best = children[i];
            best_area = area;
            *w = a.width;
            *h = a.height;
        }
    }
    if (children)
        XFree(children);
    return best;
}

/* True when most of a band of rows across the window's middle is strongly coloured,
 * as a test-pattern video is and a player's black panel, grey controls and menus
 * are not. Reads the screen (the root window), so child windows of other clients
 * (the video output's) count as shown. */
static int ShowsPicture(Display *dpy, Window win, int w, int h)
{
    int x, y;
    Window child;
    if (!XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return 0;
    static const double rows[] = {0.25, 0.35, 0.45, 0.55, 0.65};
    long coloured = 0, total = 0;
    for (unsigned r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), x, y + (int)(h * rows[r]), (unsigned)w, 1, AllPlanes,
                                ZPixmap);
        if (!img)
            return 0;
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(img, i, 0);
            const int cr = (int)((p >> 16) & 0xff), cg = (int)((p >> 8) & 0xff), cb = (int)(p & 0xff);
            const int mx = cr > cg ? (cr > cb ? cr : cb) : (cg > cb ? cg : cb);
            const int mn = cr < cg ? (cr < cb ? cr : cb) : (cg < cb ? cg : cb);
            coloured += mx - mn >= 80;
            ++total;
        }
        XDestroyImage(img);
    }
    return total > 0 && coloured * 10 >= total * 3;
}

/* The program's input is /dev/null (our own input is the stop signal); its output
 * goes to the file named in BENCH_XWATCH_LOG, else to /dev/null. */
/* CPU seconds the program (all its threads) has used so far; -1 when unknown. */
static double CpuSeconds(pid_t pid)
{
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char *p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

static pid_t StartProgram(char **argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const char *log = getenv("BENCH_XWATCH_LOG");
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log && *log ? log : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close(in);
        close(out);
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

/* The watched rectangle, as 32-bit pixels of every second row and column. */
typedef struct {
    int X, Y, W, H;
    unsigned *Pixels;
    size_t Count;
} TRegion;

static int Grab(Display *dpy, const TRegion *r, unsigned *out)
{
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), r->X, r->Y, (unsigned)r->W, (unsigned)r->H, AllPlanes,
                            ZPixmap);
    if (!img)
        return 0;
    size_t n = 0;
    for (int y = 0; y < r->H; y += 2)
        for (int x = 0; x < r->W; x += 2)
            out[n++] = img->bits_per_pixel == 32
                           ? ((const unsigned *)(const void *)(img->data + (size_t)y * (size_t)img->bytes_per_line))[x]
                           : (unsigned)XGetPixel(img, x, y);
    XDestroyImage(img);
    return 1;
}

static int ChannelDistance(unsigned a, unsigned b)
{
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff));
        d = c > d ? c : d;
    }
    return d;
}

/* Pixels that differ clearly between two grabs. */
static size_t Differing(const unsigned *a, const unsigned *b, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        count += ChannelDistance(a[i], b[i]) > 48;
    return count;
}

/* Waits for a condition on the region; returns the time it was seen, or -1. */
static double WaitFor(Display *dpy, const TRegion *r, const unsigned *before, char *cond)
{
    char *save = NULL;
    const char *kind = strtok_r(cond, " \t\n", &save);
    if (!kind || strcmp(kind, "none") == 0)
        return Now();
    const int colour = strcmp(kind, "colour") == 0, still = strcmp(kind, "still") == 0;
    unsigned long want = 0;
    double stillFor = 0;
    if (colour) {
        const char *arg = strtok_r(NULL, " \t\n", &save);
        want = arg ? strtoul(arg, NULL, 16) : 0;
    } else if (still) {
        const char *arg = strtok_r(NULL, " \t\n", &save);
        stillFor = arg ? atof(arg) / 1000.0 : 0.2;
    }
    const char *arg = strtok_r(NULL, " \t\n", &save);
    const double deadline = Now() + (arg ? atof(arg) : 10.0);
    unsigned *now = calloc(r->Count, sizeof *now), *last = calloc(r->Count, sizeof *last);
    double seen = -1, sameSince = Now();
    int haveLast = 0;
    while (seen < 0 && Now() < deadline) {
        if (!Grab(dpy, r, now))
            break;
        const double t = Now();
        if (colour) {
            size_t near = 0;
            for (size_t i = 0; i < r->Count; ++i)
                near += ChannelDistance(now[i], (unsigned)want) <= 64;
            if (near * 10 >= r->Count * 6)
                seen = t;
        } else if (still) {
            if (!haveLast || Differing(now, last, r->Count) * 2000 > r->Count)
                sameSince = t;
            else if (t - sameSince >= stillFor)
                seen = t;
            memcpy(last, now, r->Count * sizeof *now);
            haveLast = 1;
        } else {
            const size_t d = Differing(now, before, r->Count);
            if (d >= 30 && d * 500 >= r->Count)
                seen = t;
        }
        if (seen < 0)
            usleep(2000);
    }
    free(now);
    free(last);
    return seen;
}

static void FakeKey(Display *dpy, const char *name)
{
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (!code)
        return;
    const int shifted = XkbKeycodeToKeysym(dpy, code, 0, 0) != sym;
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XFlush(dpy);
}

static void RunCommand(Display *dpy, TRegion *r, char *line)
{
    char *save = NULL;
    const char *verb = strtok_r(line, " \t\n", &save);
    if (!verb)
        return;
    if (strcmp(verb, "region") == 0) {
        const char *a[4];
        for (int i = 0; i < 4; ++i)
            a[i] = strtok_r(NULL, " \t\n", &save);
        if (!a[3]) {
            printf("error region\n");
            return;
        }
        int w, h, x = 0, y = 0;
        Window child;
        const Window win = ShownWindow(dpy, &w, &h);
        if (win == None || !XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
            printf("error no window\n");
            return;
        }
        free(r->Pixels);
        r->X = x + atoi(a[0]);
        r->Y = y + atoi(a[1]);
        r->W = atoi(a[2]);
        r->H = atoi(a[3]);
        r->Count = (size_t)((r->W + 1) / 2) * (size_t)((r->H + 1) / 2);
        r->Pixels = calloc(r->Count, sizeof *r->Pixels);
        printf("ok %d %d\n", x, y);
        return;
    }
    if (strcmp(verb, "focus") == 0) {
        int w, h;
        const Window win = ShownWindow(dpy, &w, &h);
        if (win != None)
            XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
        XSync(dpy, False);
        printf("ok\n");
        return;
    }
    if (strcmp(verb, "move") == 0) {
        const char *x = strtok_r(NULL, " \t\n", &save), *y = strtok_r(NULL, " \t\n", &save);
        XTestFakeMotionEvent(dpy, -1, x ? atoi(x) : 0, y ? atoi(y) : 0, CurrentTime);
        XSync(dpy, False);
        printf("ok\n");
        return;
    }
    const int key = strcmp(verb, "key") == 0, click = strcmp(verb, "click") == 0;
    if (!key && !click && strcmp(verb, "wait") != 0) {
        printf("error %s\n", verb);
        return;
    }
    if (!r->Pixels) {
        printf("error no region\n");
        return;
    }
    const char *a = key || click ? strtok_r(NULL, " \t\n", &save) : NULL;
    const char *b = click ? strtok_r(NULL, " \t\n", &save) : NULL;
    if ((key && !a) || (click && !b)) {
        printf("error %s\n", verb);
        return;
    }
    if (!Grab(dpy, r, r->Pixels)) {
        printf("error grab\n");
        return;
    }
    if (click) {
        XTestFakeMotionEvent(dpy, -1, atoi(a), atoi(b), CurrentTime);
        XSync(dpy, False);
    }
    const double sent = Now();
    if (key)
        FakeKey(dpy, a);
    else if (click) {
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
    }
    const double seen = WaitFor(dpy, r, r->Pixels, save);
    if (seen < 0)
        printf("timeout %.6f\n", sent);
    else
        printf("done %.6f %.6f\n", sent, seen);
}

/* Runs commands from stdin until it ends, reaping the program if it ends first. */
static int WaitForStop(Display *dpy, pid_t pid)
{
    int status = 0;
    int ended = 0;
    char buf[4096];
    size_t used = 0;
    TRegion region = {0, 0, 0, 0, NULL, 0};
    struct pollfd pfd = {0, POLLIN, 0};
    for (;;) {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid)
            ended = 1;
        const int r = poll(&pfd, 1, 200);
        if (r > 0) {
            const ssize_t got = read(0, buf + used, sizeof buf - 1 - used);
            if (got <= 0)
                break;
            used += (size_t)got;
            buf[used] = 0;
            char *nl;
            while ((nl = memchr(buf, '\n', used)) != NULL) {
                *nl = 0;
                RunCommand(dpy, &region, buf);
                used -= (size_t)(nl + 1 - buf);
                memmove(buf, nl + 1, used);
            }
            if (used == sizeof buf - 1)
                used = 0; /* a line too long for a command */
        }
        if (r < 0 && errno != EINTR)
            break;
    }
    free(region.Pixels);
    if (!ended) {
        kill(pid, SIGTERM);
        const double deadline = Now() + 10;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (Now() > deadline) {
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    /* Helpers the program left behind in its group go too. */
    kill(-pid, SIGKILL);
    return status;
}

int main(int argc, char **argv)
{
    if (argc < 4 || (strcmp(argv[1], "map") != 0 && strcmp(argv[1], "picture") != 0)) {
        fprintf(stderr, "usage: %s map|picture TIMEOUT_S PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int want_picture = strcmp(argv[1], "picture") == 0;
    const double timeout = atof(argv[2]);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    setvbuf(stdout, NULL, _IOLBF, 0);

    const double start = Now();
    const pid_t pid = StartProgram(argv + 3);
    if (pid < 0) {
        perror("fork");
        return 2;
    }
    printf("pid %d %.6f\n", (int)pid, start);

    int seen = 0;
    const double deadline = start + timeout;
    while (!seen && Now() < deadline) {
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            printf("ended\n");
            return 1;
        }
        if (!want_picture) {
            /* A MapNotify on the root's substructure is a top-level window being mapped. */
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == MapNotify) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(dpy, ev.xmap.window, &a) && a.width >= 64 && a.height >= 64) {
                        printf("map %.4f %.2f\n", Now() - start, CpuSeconds(pid));
                        seen = 1;
                        break;
                    }
                }
            }
            if (!seen) {
                struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
                poll(&pfd, 1, 5);
            }
        } else {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
            }
            int w = 0, h = 0;
            const Window win = ShownWindow(dpy, &w, &h);
            if (win != None && ShowsPicture(dpy, win, w, h)) {
                printf("picture %.4f %.2f\n", Now() - start, CpuSeconds(pid));
                seen = 1;
            } else {
                usleep(3000);
            }
        }
    }
    if (!seen)
        printf("timeout\n");
    const int status = WaitForStop(dpy, pid);
    XCloseDisplay(dpy);
    printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
