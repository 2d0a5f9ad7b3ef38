#pragma once

#include <QString>

#include <vector>

// Descriptors a move between files holds back before it writes the
// destination, so that what must follow that write cannot fail for want of
// them: the late-write list open for appending (the notice of an entry left
// in both files then needs no descriptor of its own), and a few spare ones,
// let go once the destination is written, for the reads and writes after it
// (the source, or the copy taken out of the destination again). A move that
// cannot hold them back is refused before anything is written.
class MoveDescriptors
{
public:
    MoveDescriptors() = default;
    ~MoveDescriptors();
    MoveDescriptors(const MoveDescriptors &) = delete;
    MoveDescriptors &operator=(const MoveDescriptors &) = delete;

    // Holds them back; RequestError(io_error) saying so, with nothing held,
    // when the process has too few descriptors left. A list that cannot be
    // opened for another reason (not a regular file, a read-only folder) is
    // left to be opened when a line is added.
    void holdBack(const QString &fileName);
    // Lets the spare ones go (the list stays open).
    void releaseSpares();
    // The list's descriptor, or -1.
    int listFd() const { return m_list; }

    // How many spare descriptors are held back: what a replace of a file
    // opens at once (the file, its folder, the new text, the lease on the
    // old one), and a read beside it.
    static constexpr int spares = 6;

private:
    void releaseAll();

    int m_list = -1;
    std::vector<int> m_spares;
};
