#include "modules/mobotix/mxpeg/MxPEGHuffmanTree.h"

namespace mx {

MxPEGHuffmanTree::MxPEGHuffmanTree() : nodes_{{invalidNode, invalidNode}, {invalidNode, invalidNode}} {}

// Codes counted up within a length and shifted left when the length grows are exactly
// the leftmost free positions; a code that no longer fits its length means the counts
// overfill the tree.
std::unique_ptr<MxPEGHuffmanTree> MxPEGHuffmanTree::build(const std::uint8_t* table)
{
    std::unique_ptr<MxPEGHuffmanTree> tree(new MxPEGHuffmanTree);
    const std::uint8_t* symbol = table + 16;
    std::uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table[length - 1]; ++i) {
            if (code >= (1u << length) || !tree->place(code, length, *symbol++)) {
                return nullptr;
            }
            ++code;
        }
        code <<= 1;
    }
    return tree;
}

bool MxPEGHuffmanTree::place(std::uint32_t code, int length, std::uint8_t symbol)
{
    std::int32_t node = root;
    for (int depth = length - 1; depth > 0; --depth) {
        const int bit = (code >> depth) & 1;
        std::int32_t next = nodes_[static_cast<std::size_t>(node)][bit];
        if (isLeaf(next)) {
            return false;
        }
        if (next == invalidNode) {
            next = static_cast<std::int32_t>(nodes_.size());
            nodes_.push_back({invalidNode, invalidNode});
            nodes_[static_cast<std::size_t>(node)][bit] = next;
        }
        node = next;
    }
    std::int32_t& leaf = nodes_[static_cast<std::size_t>(node)][code & 1];
    if (leaf != invalidNode) {
        return false;
    }
    leaf = leafBase - symbol;
    return true;
}

} // namespace mx
