/*
 * Holds the fixed name, title, sizes and placement kind of each standard window, built afresh on
 * every call. The names serve as keys of saved frames, so renaming one loses the frame stored
 * under the old name.
 */
#include "shell/WindowSpec.h"

#include "base/L.h"

namespace {
// The braces fill the struct by member order, and swapping the two sizes would still compile.
WindowSpec spec(const char *name, const QString &title, QSize size, QSize minimum, WindowSpec::Kind kind)
{
    return WindowSpec{QString::fromLatin1(name), title, size, minimum, kind};
}
} // namespace

WindowSpec WindowSpec::main()
{
    return spec("HalvornMainWindow", L::App::name(), {1000, 700}, {800, 500}, Kind::Main);
}
WindowSpec WindowSpec::settings()
{
    return spec("HalvornSettingsWindow", L::Window::settings(), {700, 550}, {600, 450}, Kind::Settings);
}
WindowSpec WindowSpec::welcome()
{
    return spec("HalvornWelcomeWindow", L::App::name(), {650, 550}, {500, 400}, Kind::Welcome);
}
WindowSpec WindowSpec::inbox()
{
    return spec("HalvornInboxWindow", L::Window::inbox(), {520, 720}, {380, 500}, Kind::Main);
}
WindowSpec WindowSpec::capture()
{
    // Both sizes are equal, so the window opens at its minimum.
    return spec("HalvornCaptureWindow", L::Window::capture(), {760, 520}, {760, 520}, Kind::Capture);
}
WindowSpec WindowSpec::universal()
{
    return spec("TarselUniversalWindow", L::Window::universal(), {900, 650}, {800, 600},
                Kind::Universal);
}
WindowSpec WindowSpec::projects()
{
    return spec("HalvornProjectsWindow", L::Window::projects(), {900, 600}, {600, 400}, Kind::Projects);
}
WindowSpec WindowSpec::tasks()
{
    return spec("HalvornTasksWindow", L::Window::tasks(), {1000, 650}, {800, 500}, Kind::Tasks);
}
WindowSpec WindowSpec::focus()
{
    // Shares its kind and sizes with the tasks window; the name keeps their saved frames apart.
    return spec("HalvornFocusWindow", L::Window::focus(), {1000, 650}, {800, 500}, Kind::Tasks);
}
WindowSpec WindowSpec::today()
{
    return spec("HalvornTodayWindow", L::Window::today(), {1000, 650}, {800, 500}, Kind::Tasks);
}
