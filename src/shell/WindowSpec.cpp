#include "shell/WindowSpec.h"

namespace {
WindowSpec spec(const char *name, const char *title, QSize size, QSize minimum, WindowSpec::Kind kind)
{
    return WindowSpec{QString::fromLatin1(name), QString::fromUtf8(title), size, minimum, kind};
}
} // namespace

WindowSpec WindowSpec::main()
{
    return spec("HalvornMainWindow", "Tarsel", {1000, 700}, {800, 500}, Kind::Main);
}
WindowSpec WindowSpec::settings()
{
    return spec("HalvornSettingsWindow", "Settings - Tarsel", {700, 550}, {600, 450}, Kind::Settings);
}
WindowSpec WindowSpec::welcome()
{
    return spec("HalvornWelcomeWindow", "Tarsel", {650, 550}, {500, 400}, Kind::Welcome);
}
WindowSpec WindowSpec::inbox()
{
    return spec("HalvornInboxWindow", "Inbox - Tarsel", {520, 720}, {380, 500}, Kind::Main);
}
WindowSpec WindowSpec::capture()
{
    return spec("HalvornCaptureWindow", "Capture - Tarsel", {760, 520}, {760, 520}, Kind::Capture);
}
WindowSpec WindowSpec::universal()
{
    return spec("TarselUniversalWindow", "Tarsel - Universal Window", {900, 650}, {800, 600},
                Kind::Universal);
}
WindowSpec WindowSpec::projects()
{
    return spec("HalvornProjectsWindow", "Projects - Tarsel", {900, 600}, {600, 400}, Kind::Projects);
}
WindowSpec WindowSpec::tasks()
{
    return spec("HalvornTasksWindow", "Tasks - Tarsel", {1000, 650}, {800, 500}, Kind::Tasks);
}
WindowSpec WindowSpec::focus()
{
    return spec("HalvornFocusWindow", "Focus - Tarsel", {1000, 650}, {800, 500}, Kind::Tasks);
}
WindowSpec WindowSpec::today()
{
    return spec("HalvornTodayWindow", "Today - Tarsel", {1000, 650}, {800, 500}, Kind::Tasks);
}
