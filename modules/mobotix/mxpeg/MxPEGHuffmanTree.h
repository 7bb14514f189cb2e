// A Huffman decoding tree built from a JPEG table (16 code counts, then the symbols):
// each symbol's leaf sits at the leftmost free position at its code's depth, which
// gives the canonical JPEG codes. Branches no code reaches lead to the invalid node.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mx {

class MxPEGHuffmanTree {
public:
    // A branch: above 0 an internal node, invalidNode, or a leaf (leafBase - symbol).
    static constexpr std::int32_t invalidNode = 0;
    static constexpr std::int32_t leafBase = -1;
    static constexpr std::int32_t root = 1;

    // The tree of the table, or null when its codes do not fit their lengths.
    static std::unique_ptr<MxPEGHuffmanTree> build(const std::uint8_t* table);

    // Follows bit (0 or 1) from node: the next node, invalidNode or a leaf.
    std::int32_t branch(std::int32_t node, int bit) const { return nodes_[static_cast<std::size_t>(node)][bit]; }
    static bool isLeaf(std::int32_t branch) { return branch < 0; }
    static std::uint8_t symbolOf(std::int32_t leaf) { return static_cast<std::uint8_t>(leafBase - leaf); }

private:
    MxPEGHuffmanTree();
    bool place(std::uint32_t code, int length, std::uint8_t symbol);

    // Node 0 is the invalid node (both branches to itself), node 1 the root.
    std::vector<std::array<std::int32_t, 2>> nodes_;
};

} // namespace mx
