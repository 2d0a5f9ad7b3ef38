// A config.yaml in which an alias stands inside the list or mapping its
// anchor names (`a: &a [*a]`) loads as a cycle, which a walk over it follows
// until the stack runs out. The real halvornd refuses every such shape as it
// refuses the other alias bombs, when it starts with the file and when the
// watcher sees the file saved so (see RefusedConfigFixture).
#include "RefusedConfigFixture.h"

namespace {

class SelfNamingAliasTest : public RefusedConfigFixture
{
};

} // namespace

TEST_F(SelfNamingAliasTest, EveryShapeIsRefusedOnReloadAndAtStart)
{
    const QByteArray reason = "refused: an alias stands inside the list or mapping it names";
    expectEveryShapeRefused({
        {"flow list holding itself", "a: &a [*a]\n", reason},
        {"flow mapping holding itself", "a: &a {b: *a}\n", reason},
        {"block list holding itself", "x: &x\n  - *x\n", reason},
        {"nested list", "notes: &n [1, [2, *n]]\n", reason},
        {"list of records and itself", "contexts: &c [{tag: \"@home\", name: Home}, *c]\n", reason},
        {"record holding its list", "areas: &c [{id: garden, name: Garden, dir: Areas/Garden, sub: *c}]\n", reason},
        {"section holding itself", "paths: &p {gtd_root: \"~/Documents/GTD\", again: *p}\n", reason},
        {"block mapping holding itself deeper", "paths: &p\n  gtd_root: \"~/Documents/GTD\"\n  more:\n    - again: *p\n",
         reason},
    });
}
