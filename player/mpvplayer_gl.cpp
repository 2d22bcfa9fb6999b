#include "player/mpvplayer_gl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>

#include "player/mpvclient.h"
#include "player/mpvplayer.h"
#include "platform/window.h"

// ---- The OpenGL control ---------------------------------------------------------

namespace {
// How far apart, in pixels, the two presses of a double click may be.
constexpr qreal kDoubleClickDistance = 5;
} // namespace

TMPVPlayerGLControl::TMPVPlayerGLControl(QWidget *panel)
    : FPanel(panel)
{
    setSurfaceType(QWindow::OpenGLSurface);
    // Focus stays with the panel, as in embedding, so keys keep reaching the window.
    setFlag(Qt::WindowDoesNotAcceptFocus);
}

void TMPVPlayerGLControl::StoreSize()
{
    const qreal ratio = devicePixelRatio();
    FWidth.store(qRound(width() * ratio));
    FHeight.store(qRound(height() * ratio));
}

void TMPVPlayerGLControl::resizeEvent(QResizeEvent *event)
{
    QWindow::resizeEvent(event);
    StoreSize();
    if (OnResize)
        OnResize();
}

void TMPVPlayerGLControl::exposeEvent(QExposeEvent *event)
{
    QWindow::exposeEvent(event);
    StoreSize();
    if (isExposed() && OnExpose)
        OnExpose();
}

bool TMPVPlayerGLControl::event(QEvent *event)
{
    if (ForwardInput(event))
        return true;
    return QWindow::event(event);
}

// Hands mouse, wheel and key input to the panel, in the panel's coordinates, so the
// same handlers run as when libmpv draws into the panel itself.
bool TMPVPlayerGLControl::ForwardInput(QEvent *event)
{
    QWidget *panel = FPanel.data();
    if (!panel)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        QEvent::Type type = e->type();
        if (type == QEvent::MouseButtonDblClick) {
            // Already sent in place of the second press.
            if (FPressWasDouble)
                return true;
        } else if (type == QEvent::MouseButtonPress) {
            const QPointF delta = e->globalPosition() - FPressPos;
            const bool twice = !FPressWasDouble && e->button() == FPressButton &&
                               e->timestamp() - FPressTime <= ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                               qAbs(delta.x()) <= kDoubleClickDistance && qAbs(delta.y()) <= kDoubleClickDistance;
            FPressWasDouble = twice;
            FPressTime = e->timestamp();
            FPressPos = e->globalPosition();
            FPressButton = e->button();
            // Widgets see press, release, double click, release: the second press becomes the double click.
            if (twice)
                type = QEvent::MouseButtonDblClick;
        }
        const QPointF global = e->globalPosition();
        const QPointF local = panel->mapFromGlobal(global);
        // A click focuses the panel, as a click on the panel's own window would.
        if (e->type() == QEvent::MouseButtonPress && (panel->focusPolicy() & Qt::ClickFocus))
            panel->setFocus(Qt::MouseFocusReason);
        QMouseEvent copy(type, local, local, global, e->button(), e->buttons(), e->modifiers(),
                         e->pointingDevice());
        QCoreApplication::sendEvent(panel, &copy);
        if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::RightButton) {
            // Widgets get their context-menu event from their own window; this one is not.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), global.toPoint(), e->modifiers());
            QCoreApplication::sendEvent(panel, &menu);
        }
        return true;
    }
    case QEvent::Wheel: {
        const auto *e = static_cast<QWheelEvent *>(event);
        const QPointF global = e->globalPosition();
        QWheelEvent copy(panel->mapFromGlobal(global), global, e->pixelDelta(), e->angleDelta(), e->buttons(),
                         e->modifiers(), e->phase(), e->inverted(), e->source(), e->pointingDevice());
        QCoreApplication::sendEvent(panel, &copy);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *e = static_cast<QKeyEvent *>(event);
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(panel, &copy);
        return true;
    }
    default:
        return false;
    }
}

// ---- Wake-up event ----------------------------------------------------------------

void TMPVPlayerWakeupEvent::Set()
{
    {
        std::lock_guard lock(FMutex);
        FSet = true;
    }
    FCond.notify_one();
}

void TMPVPlayerWakeupEvent::WaitAndReset()
{
    std::unique_lock lock(FMutex);
    FCond.wait(lock, [this] { return FSet; });
    FSet = false;
}

// ---- Render thread ------------------------------------------------------------------

TMPVPlayerRenderThread::TMPVPlayerRenderThread(TMPVPlayerGLControl *control, mpv_handle *handle,
                                               TMPVPlayerRenderGL *owner)
    : FControl(control)
    , FMPVHandle(handle)
    , FOwner(owner)
{
}

TMPVPlayerRenderThread::~TMPVPlayerRenderThread()
{
    Terminate();
    wait();
}

void TMPVPlayerRenderThread::Terminate()
{
    FTerminated.store(true);
    FReady.store(false);
    FForceRender.store(false);
    FEvent.Set();
}

void TMPVPlayerRenderThread::Wake(bool force)
{
    if (!FReady.load())
        return;
    // A plain wake-up never cancels a pending forced one: when libmpv has no new
    // frame, the still picture would otherwise stay unredrawn at the old size.
    if (force)
        FForceRender.store(true);
    FEvent.Set();
}

bool TMPVPlayerRenderThread::WaitForContext(int timeoutMs)
{
    std::unique_lock lock(FStartMutex);
    FStartCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FStart != TStart::Pending; });
    return FStart == TStart::Ready;
}

TMPVPlayerRenderCounts TMPVPlayerRenderThread::Counts() const
{
    return {FPasses.load(), FRenders.load(), FForced.load()};
}

// Render thread body. The OpenGL context lives on this thread from creation to
// destruction; the render context is freed here too, with that context current,
// after the last frame and before the player destroys the libmpv handle.
void TMPVPlayerRenderThread::run()
{
    QOpenGLContext context;
    context.setFormat(FControl->requestedFormat());
    const bool ok = context.create() && InitRenderContext(context);
    {
        std::lock_guard lock(FStartMutex);
        FStart = ok ? TStart::Ready : TStart::Failed;
    }
    FStartCond.notify_all();

    while (ok && !FTerminated.load()) {
        FEvent.WaitAndReset();
        if (FTerminated.load())
            break;
        FPasses.fetch_add(1);
        if (FForceRender.exchange(false) && RenderFrame(context))
            FForced.fetch_add(1);
        // Also after a forced redraw: a wake-up from libmpv's update callback may have
        // merged into this pass, and with advanced control the work libmpv hands to this
        // thread (a screenshot among it) runs only inside update. Without it libmpv's
        // output thread, and the core with it, would wait for ever.
        DrawNewFrames(context);
    }
    FReady.store(false);
    FreeRenderContext(context);
}

void TMPVPlayerRenderThread::DrawNewFrames(QOpenGLContext &context)
{
    while (FReady.load() && (MPVRender.mpv_render_context_update(FRenderContext) & MPV_RENDER_UPDATE_FRAME)) {
        // A frame that cannot be drawn (no size yet, no context) is not reported as
        // shown, and asking libmpv again at once would only spin until it gives the frame
        // up by itself. The resize or expose that makes drawing possible wakes the loop.
        if (!RenderFrame(context))
            return;
        MPVRender.mpv_render_context_report_swap(FRenderContext);
    }
}

bool TMPVPlayerRenderThread::InitRenderContext(QOpenGLContext &context)
{
    FGLInitParams = {&TMPVPlayerRenderThread::GetGLProcAddress, nullptr};
    FCreateParams[0] = {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)};
    FCreateParams[1] = {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &FGLInitParams};
    FCreateParams[2] = {MPV_RENDER_PARAM_ADVANCED_CONTROL, &FAdvancedControl};
    FCreateParams[3] = {MPV_RENDER_PARAM_INVALID, nullptr};

    if (!context.makeCurrent(FControl))
        return false;
    if (MPVRender.mpv_render_context_create(&FRenderContext, FMPVHandle, FCreateParams) != 0) {
        FRenderContext = nullptr;
        return false;
    }
    MPVRender.mpv_render_context_set_update_callback(FRenderContext, &TMPVPlayerRenderGL::RenderUpdateCallback,
                                                     FOwner);
    UpdateTargetSize();
    FRenderParams[0] = {MPV_RENDER_PARAM_OPENGL_FBO, &FFbo};
    FRenderParams[1] = {MPV_RENDER_PARAM_FLIP_Y, &FFlipY};
    FRenderParams[2] = {MPV_RENDER_PARAM_INVALID, nullptr};
    // Termination may already have been asked for while the context was created.
    if (!FTerminated.load())
        FReady.store(true);
    return true;
}

void TMPVPlayerRenderThread::UpdateTargetSize()
{
    FFbo = {0, FControl->TargetWidth(), FControl->TargetHeight(), 0};
}

bool TMPVPlayerRenderThread::RenderFrame(QOpenGLContext &context)
{
    UpdateTargetSize();
    if (FTerminated.load() || !FReady.load())
        return false;
    // Not laid out yet: nothing to draw into.
    if (FFbo.w <= 0 || FFbo.h <= 0)
        return false;
    if (!context.makeCurrent(FControl))
        return false;
    MPVRender.mpv_render_context_render(FRenderContext, FRenderParams);
    FRenders.fetch_add(1);
    if (FReady.load())
        context.swapBuffers(FControl);
    return true;
}

void TMPVPlayerRenderThread::FreeRenderContext(QOpenGLContext &context)
{
    if (FRenderContext) {
        // The context libmpv was created with must be current while it is freed.
        context.makeCurrent(FControl);
        // No update may arrive for an owner that is about to go.
        MPVRender.mpv_render_context_set_update_callback(FRenderContext, nullptr, nullptr);
        MPVRender.mpv_render_context_free(FRenderContext);
        FRenderContext = nullptr;
    }
    if (context.isValid())
        context.doneCurrent();
}

void *TMPVPlayerRenderThread::GetGLProcAddress(void *, const char *name)
{
    // Qt's lookup asks the system OpenGL library first and then the window system's
    // extension lookup, for the context current on this (the render) thread.
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (!current || !name)
        return nullptr;
    return reinterpret_cast<void *>(current->getProcAddress(name));
}

// ---- Owner ----------------------------------------------------------------------------

TMPVPlayerRenderGL::TMPVPlayerRenderGL(const QString &libraryPath, TMPVPlayerGLControl *control,
                                       mpv_handle *handle)
    : FThread(std::make_unique<TMPVPlayerRenderThread>(control, handle, this))
{
    // Without the render library the thread is never started: no picture, nothing else lost.
    if (LoadRenderLibrary(libraryPath)) {
        FThread->start();
        FStarted = true;
    }
}

TMPVPlayerRenderGL::~TMPVPlayerRenderGL()
{
    StopRendering();
}

bool TMPVPlayerRenderGL::WaitUntilReady(int timeoutMs)
{
    return FThread && FStarted && FThread->WaitForContext(timeoutMs);
}

void TMPVPlayerRenderGL::Redraw(bool force)
{
    if (FThread)
        FThread->Wake(force);
}

void TMPVPlayerRenderGL::StopRendering()
{
    if (!FThread)
        return;
    FThread->Terminate();
    FThread->wait();
    FThread.reset();
    // The render context is gone with the thread's body, so the table may go too.
    if (FStarted)
        UnloadRenderLibrary();
    FStarted = false;
}

void TMPVPlayerRenderGL::RenderUpdateCallback(void *context)
{
    if (context)
        static_cast<TMPVPlayerRenderGL *>(context)->Redraw(false);
}

// ---- The player's side --------------------------------------------------------------

namespace {
// How long the user-interface thread waits for the render context before the first
// file is loaded: libmpv's video output needs it then, or the item plays without
// a picture. Context creation takes well under a second even in software.
constexpr int kContextWaitMs = 10000;
} // namespace

void TMPVPlayer::CreateGLOutput()
{
    auto *control = new TMPVPlayerGLControl(this); // owned by its container
    FGLControl.reset(QWidget::createWindowContainer(control, this));
    FGLControl->setObjectName(QStringLiteral("glControl"));
    // A native container holds the surface inside the video panel's window; otherwise
    // the surface is a child of the top-level window, above everything in the panel,
    // and nothing the panel shows (the video card) could stand over it.
    if (platform::NativeContainersShowTheirSurfaces())
        FGLControl->winId();
    // Fills the panel without asking it for any size of its own.
    FGLControl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (!layout()) {
        auto *fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    layout()->addWidget(FGLControl.get());
    FGLControl->setGeometry(rect());
    FGLControl->show();
    // The render thread draws into the native window, so it must exist before it starts.
    control->create();
    control->OnResize = [this] { GLControlResize(); };
    control->OnExpose = [this] { GLControlExpose(); };

    FRenderGL = std::make_unique<TMPVPlayerRenderGL>(FLibraryPath, control, FMPVHandle.get());
    if (!FRenderGL->WaitUntilReady(kContextWaitMs) && OnRenderFailed)
        OnRenderFailed(this);
}

void TMPVPlayer::FreeGLOutput()
{
    if (!FRenderGL && !FGLControl)
        return;
    // Joins the render thread, which has freed the render context on its way out.
    FRenderGL.reset();
    FGLControl.reset();
    update();
}

void TMPVPlayer::GLControlResize()
{
    // A still frame is drawn again at the new size; while playing the next frame is.
    if (FRenderGL && !IsPlaying())
        RedrawGLOutput();
}

void TMPVPlayer::GLControlExpose()
{
    // What the surface showed is not kept: draw again unless a frame is on its way.
    if (FRenderGL && (!FVideoConfigured || !IsPlaying()))
        RedrawGLOutput();
}

void TMPVPlayer::VideoOutputChanged(bool configured)
{
    FVideoConfigured = configured;
    // libmpv draws nothing when its video output closes (an item without video, the
    // video track switched off), so the last picture would stay; a render without video
    // draws the background.
    if (FRenderGL && !configured)
        RedrawGLOutput();
}

void TMPVPlayer::RedrawGLOutput()
{
    // A resize brings the expose of the new area right behind it: one redraw answers
    // both, asked for once this round of window-system events is handled.
    if (FGLRedrawQueued)
        return;
    FGLRedrawQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FGLRedrawQueued = false;
            if (FRenderGL)
                FRenderGL->Redraw(true);
        },
        Qt::QueuedConnection);
}
