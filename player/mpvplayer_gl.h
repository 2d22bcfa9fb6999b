#pragma once
// OpenGL video output: libmpv draws through its render API into an OpenGL surface
// inside the player panel, on a render thread of its own. The surface's context is
// created, made current, used and destroyed on the render thread only; the
// user-interface thread makes no OpenGL call.
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

class QOpenGLContext;
class QWidget;
class TMPVPlayerRenderGL;

// The OpenGL control: a native child window with an OpenGL surface, shown inside the
// panel through a window container. Mouse input on it is handed to the panel, so the
// panel's handlers see clicks, double clicks, moves and wheel turns as in embedding.
class TMPVPlayerGLControl : public QWindow {
public:
    explicit TMPVPlayerGLControl(QWidget *panel);

    // Size in device pixels as last laid out; any thread may read it.
    int TargetWidth() const { return FWidth.load(); }
    int TargetHeight() const { return FHeight.load(); }

    // Resize handler; runs on the user-interface thread after the new size is stored.
    std::function<void()> OnResize;
    // Runs on the user-interface thread when the window is shown or uncovered.
    std::function<void()> OnExpose;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void StoreSize();
    bool ForwardInput(QEvent *event);

    QPointer<QWidget> FPanel;
    std::atomic<int> FWidth{0};
    std::atomic<int> FHeight{0};
    // The last press, for telling a double click: Qt does not report one for a
    // window inside a widget container.
    ulong FPressTime = 0;
    QPointF FPressPos;
    Qt::MouseButton FPressButton = Qt::NoButton;
    bool FPressWasDouble = false;
};

// Manual-reset wake-up event: stays set until the waiting thread resets it.
class TMPVPlayerWakeupEvent {
public:
    void Set();
    // Blocks until set, then resets it.
    void WaitAndReset();

private:
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FSet = false;
};

// Counts of the render thread's work; read by tests through their accessor.
struct TMPVPlayerRenderCounts {
    int Passes = 0;  // wake-ups that looked for work
    int Renders = 0; // frames drawn (forced or announced)
    int Forced = 0;  // of those, forced redraws
};

// Owns the libmpv render context and runs the render loop. Created suspended by its
// owner, started once the render library is loaded, joined and freed by its owner.
class TMPVPlayerRenderThread : public QThread {
public:
    TMPVPlayerRenderThread(TMPVPlayerGLControl *control, mpv_handle *handle, TMPVPlayerRenderGL *owner);
    // Requests termination and joins the body; frees nothing of libmpv's (the body did).
    ~TMPVPlayerRenderThread() override;

    // The termination hook; runs in the thread that asks for the end.
    void Terminate();
    // User-interface thread: waits until the render context exists or its creation
    // failed; true when it exists. Bounded by timeoutMs.
    bool WaitForContext(int timeoutMs);

    bool Ready() const { return FReady.load(); }
    // Any thread: asks the loop to look for work (see TMPVPlayerRenderGL::Redraw).
    void Wake(bool force);

    TMPVPlayerRenderCounts Counts() const;

protected:
    void run() override;

private:
    bool InitRenderContext(QOpenGLContext &context);
    void UpdateTargetSize();
    // Asks libmpv for new frames (running the work it queued for this thread) and draws
    // them; stops at the first frame that cannot be drawn.
    void DrawNewFrames(QOpenGLContext &context);
    // True when a frame was drawn.
    bool RenderFrame(QOpenGLContext &context);
    void FreeRenderContext(QOpenGLContext &context);
    // Called by libmpv on the render thread while the context is created.
    static void *GetGLProcAddress(void *ctx, const char *name);

    TMPVPlayerGLControl *FControl; // not owned; outlives the thread
    mpv_handle *FMPVHandle;        // not owned; destroyed only after the thread ended
    TMPVPlayerRenderGL *FOwner;    // not owned
    mpv_render_param FCreateParams[4]{};
    mpv_render_param FRenderParams[3]{};
    mpv_opengl_init_params FGLInitParams{};
    mpv_opengl_fbo FFbo{};
    int FAdvancedControl = 1;
    int FFlipY = 1;
    mpv_render_context *FRenderContext = nullptr; // render thread only
    TMPVPlayerWakeupEvent FEvent;
    std::atomic<bool> FReady{false};
    std::atomic<bool> FForceRender{false};
    std::atomic<bool> FTerminated{false};

    // Outcome of the context creation, for WaitForContext.
    std::mutex FStartMutex;
    std::condition_variable FStartCond;
    enum class TStart { Pending, Ready, Failed } FStart = TStart::Pending;

    std::atomic<int> FPasses{0};
    std::atomic<int> FRenders{0};
    std::atomic<int> FForced{0};
};

// The small owner object the player creates and frees: loads the render library and
// runs the render thread.
class TMPVPlayerRenderGL {
public:
    TMPVPlayerRenderGL(const QString &libraryPath, TMPVPlayerGLControl *control, mpv_handle *handle);
    // Stops rendering: the render context is gone when this returns.
    ~TMPVPlayerRenderGL();
    TMPVPlayerRenderGL(const TMPVPlayerRenderGL &) = delete;
    TMPVPlayerRenderGL &operator=(const TMPVPlayerRenderGL &) = delete;

    // Any thread: asks the render thread to look for work; Force draws once even
    // without a new frame. Does nothing unless the render context exists.
    void Redraw(bool force);
    // User-interface thread: ends and frees the render thread (also one that failed).
    void StopRendering();
    // User-interface thread: true once the render context exists (waits for its
    // creation, bounded); false when the library or the context is missing.
    bool WaitUntilReady(int timeoutMs);

    // Called by libmpv on its own threads: only wakes the render thread.
    static void RenderUpdateCallback(void *context);

private:
    friend struct TMPVPlayerGLTestAccess;
    std::unique_ptr<TMPVPlayerRenderThread> FThread;
    bool FStarted = false;
};
