#include "halvornd/config/YamlSizeCheck.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct TooManyNodes
{
};

struct NamesItself
{
};

// Counts the nodes of the first document from the parser's events, each
// alias as the size of the node its anchor named, and stops the parse as
// soon as the count passes the bound: the text is read once, nothing is
// expanded.
class NodeCounter : public YAML::EventHandler
{
public:
    void OnDocumentStart(const YAML::Mark &) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark &, YAML::anchor_t anchor) override { leaf(anchor, 1); }
    void OnAlias(const YAML::Mark &, YAML::anchor_t anchor) override
    {
        // An alias inside the collection its anchor names makes the loaded
        // document a cycle, which every walk over it follows without end.
        if (m_openAnchors.count(anchor))
            throw NamesItself();
        const auto named = m_sizes.find(anchor);
        add(named == m_sizes.end() ? 1 : named->second);
    }
    void OnScalar(const YAML::Mark &, const std::string &, YAML::anchor_t anchor, const std::string &) override
    {
        leaf(anchor, 1);
    }
    void OnSequenceStart(const YAML::Mark &, const std::string &, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override
    {
        open(anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark &, const std::string &, YAML::anchor_t anchor, YAML::EmitterStyle::value) override
    {
        open(anchor);
    }
    void OnMapEnd() override { close(); }

private:
    struct Open
    {
        qint64 nodes = 1; // the collection itself
        YAML::anchor_t anchor = YAML::NullAnchor;
    };

    void add(qint64 nodes)
    {
        m_total += nodes;
        if (m_total > YamlSizeCheck::maxNodes)
            throw TooManyNodes();
        if (!m_open.empty())
            m_open.back().nodes += nodes;
    }
    void leaf(YAML::anchor_t anchor, qint64 nodes)
    {
        if (anchor != YAML::NullAnchor)
            m_sizes[anchor] = nodes;
        add(nodes);
    }
    void open(YAML::anchor_t anchor)
    {
        m_total += 1;
        if (m_total > YamlSizeCheck::maxNodes)
            throw TooManyNodes();
        m_open.push_back({1, anchor});
        if (anchor != YAML::NullAnchor)
            m_openAnchors.insert(anchor);
    }
    void close()
    {
        if (m_open.empty())
            return;
        const Open done = m_open.back();
        m_open.pop_back();
        if (done.anchor != YAML::NullAnchor) {
            m_sizes[done.anchor] = done.nodes;
            m_openAnchors.erase(done.anchor);
        }
        // The collection was counted in the total when it opened, its
        // children as they came: only its parent learns its size now.
        if (!m_open.empty())
            m_open.back().nodes += done.nodes;
    }

    std::vector<Open> m_open;
    std::unordered_map<YAML::anchor_t, qint64> m_sizes;
    std::unordered_set<YAML::anchor_t> m_openAnchors;
    qint64 m_total = 0;
};

} // namespace

QString YamlSizeCheck::refusal(const QByteArray &text)
{
    if (text.size() > maxBytes)
        return QStringLiteral("refused: the file is larger than %1 MiB").arg(maxBytes / (1024 * 1024));
    std::istringstream in(text.toStdString());
    NodeCounter counter;
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(counter);
    } catch (const TooManyNodes &) {
        return QStringLiteral("refused: its aliases expand to more than %1 values").arg(maxNodes);
    } catch (const NamesItself &) {
        return QStringLiteral("refused: an alias stands inside the list or mapping it names");
    } catch (const YAML::Exception &) {
        return {}; // not YAML: the reader says where
    }
    return {};
}
