// Building JPEG-style Huffman tables: canonical codes from counts per length, the
// decoder's limits per length, and code lengths from symbol frequencies.
#include "images/formats/YHuffmanTables.h"

#include <algorithm>

namespace y::images::huffman {

bool buildDecodingTable(const uint8_t* counts, int lengthCount, const uint8_t* symbols, size_t symbolCount,
                        DecodingTable* pTable)
{
    if (lengthCount < 1 || lengthCount > maxCodeLength) return false;
    DecodingTable table;
    table.lengthCount = lengthCount;
    table.maxCode.fill(-1);
    int32_t code = 0;    // the first code of the current length
    int32_t firstSymbol = 0; // index of its symbol
    for (int length = 1; length <= lengthCount; ++length) {
        const int32_t count = counts[length - 1];
        // The codes of this length run from code to code + count - 1, all below 2^length.
        if (code + count > (int32_t{1} << length)) return false;
        if (count > 0) {
            table.symbolOffset[length] = firstSymbol - code;
            table.maxCode[length] = code + count - 1;
        }
        firstSymbol += count;
        code = (code + count) << 1;
    }
    if (static_cast<size_t>(firstSymbol) != symbolCount) return false;
    table.symbols.assign(symbols, symbols + symbolCount);
    *pTable = std::move(table);
    return true;
}

EncodingTable buildEncodingTable(const TableSpec& spec)
{
    EncodingTable table;
    uint32_t code = 0;
    size_t next = 0;
    for (int length = 1; length <= maxCodeLength; ++length) {
        for (int i = 0; i < spec.counts[length - 1] && next < spec.symbols.size(); ++i, ++next, ++code) {
            table.code[spec.symbols[next]] = static_cast<uint16_t>(code);
            table.length[spec.symbols[next]] = static_cast<uint8_t>(length);
        }
        code <<= 1;
    }
    return table;
}

namespace {

// One more than the symbols: the extra one stands for the code of all one bits, which
// no symbol may get; it takes part in the tree with frequency 1 and is dropped after.
constexpr size_t reservedSymbol = 256;
constexpr size_t nodeCount = reservedSymbol + 1;

// Code sizes of the symbols by joining the two least frequent trees until one is left.
// Each symbol keeps a chain to the next symbol of its tree, so that joining two trees
// lengthens every code in both by one bit.
std::array<int, nodeCount> codeSizes(const std::array<uint64_t, 256>& frequencies)
{
    std::array<uint64_t, nodeCount> weight{};
    std::copy(frequencies.begin(), frequencies.end(), weight.begin());
    weight[reservedSymbol] = 1;
    std::array<int, nodeCount> size{};
    std::array<int, nodeCount> nextInTree;
    nextInTree.fill(-1);
    // The least weight above 0, the highest symbol on ties; -1 when there is none.
    auto least = [&](int except) {
        int found = -1;
        for (int v = 0; v < static_cast<int>(nodeCount); ++v) {
            if (v != except && weight[v] > 0 && (found < 0 || weight[v] <= weight[found])) found = v;
        }
        return found;
    };
    for (;;) {
        const int first = least(-1);
        const int second = least(first);
        if (second < 0) break;
        weight[first] += weight[second];
        weight[second] = 0;
        int v = first;
        for (;;) {
            ++size[v];
            if (nextInTree[v] < 0) break;
            v = nextInTree[v];
        }
        nextInTree[v] = second;
        for (v = second; v >= 0; v = nextInTree[v]) ++size[v];
    }
    return size;
}

} // namespace

TableSpec optimalTable(const std::array<uint64_t, 256>& frequencies)
{
    const std::array<int, nodeCount> size = codeSizes(frequencies);
    // Codes per length; a tree of 257 leaves is at most 256 deep.
    std::array<int, nodeCount> perLength{};
    int longest = 0;
    for (int s : size) {
        if (s > 0) ++perLength[s];
        longest = std::max(longest, s);
    }
    // Lengths above 16: move a pair of the longest codes up, one as the prefix of the
    // other's place and one into a shorter length's split code, until none is left.
    for (int length = longest; length > maxCodeLength; --length) {
        while (perLength[length] > 0) {
            int shorter = length - 2;
            while (perLength[shorter] == 0) --shorter;
            perLength[length] -= 2;
            perLength[length - 1] += 1;
            perLength[shorter + 1] += 2;
            perLength[shorter] -= 1;
        }
    }
    // Drop the reserved code: it is one of the longest.
    int last = maxCodeLength;
    while (perLength[last] == 0) --last;
    --perLength[last];

    TableSpec spec;
    for (int length = 1; length <= maxCodeLength; ++length) spec.counts[length - 1] = static_cast<uint8_t>(perLength[length]);
    // Symbols by code size, ascending symbol within a size; the reserved one is left out
    // (being the highest of the longest, it takes the code of all one bits).
    for (int length = 1; length <= longest; ++length) {
        for (size_t v = 0; v < reservedSymbol; ++v) {
            if (size[v] == length) spec.symbols.push_back(static_cast<uint8_t>(v));
        }
    }
    return spec;
}

} // namespace y::images::huffman
