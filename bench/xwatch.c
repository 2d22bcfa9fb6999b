/* Starts a program under the X server in DISPLAY and times, from just before the
 * start, what the user sees: its first top-level window mapped ("map"), or the
 * first frame of a colourful video inside that window ("picture"), judged by the
 * window's pixels as the screen shows them.
 *
 *   bench_xwatch map|picture TIMEOUT_S PROGRAM [ARGS...]
 *
 * Prints "pid N" at once, "map S C" or "picture S C" when seen (S seconds since
 * the start, C CPU seconds the program had used by then), "timeout"
 * otherwise, and keeps the program running until its own standard input ends; then
 * ends it (SIGTERM, SIGKILL after 10 s) and prints "exit STATUS". Meant for a
 * private X server with no other clients and no window manager.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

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

/* Runs until stdin ends, reaping the program if it ends first. */
static int WaitForStop(pid_t pid)
{
    int status = 0;
    int ended = 0;
    char buf[256];
    struct pollfd pfd = {0, POLLIN, 0};
    for (;;) {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid)
            ended = 1;
        const int r = poll(&pfd, 1, 200);
        if (r > 0 && read(0, buf, sizeof buf) <= 0)
            break;
        if (r < 0 && errno != EINTR)
            break;
    }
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
    XCloseDisplay(dpy);
    const int status = WaitForStop(pid);
    printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
