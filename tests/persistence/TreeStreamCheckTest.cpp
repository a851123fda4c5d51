// The walk over untrusted tree-stream bytes: everything the writer produces passes, and every
// count, kind and shape the framework's reader would trust blindly is checked.
#include "InstrumentState.h"

#include "persistence/DocumentLimits.h"
#include "persistence/TreeStreamCheck.h"

namespace
{
using namespace persistencetest;
using Bytes = std::vector<std::uint8_t>;

// Checks a whole byte vector with the stream check; the cases below use it as shorthand.
bool wellFormed (const Bytes& bytes)
{
    return treeStream::isWellFormed (bytes.data(), bytes.size());
}

// A node "N" with the given property bytes (after the count) and no children.
Bytes nodeWithProperty (Bytes property)
{
    // The node's type "N" with its terminating zero, then a property count of one as a compressed
    // int (a length byte of 1 and the byte 1), then the property name "k" with its zero; the
    // caller's bytes follow as the value.
    Bytes bytes{ 'N', 0, 1, 1, 'k', 0 };
    for (auto b : property)
        bytes.push_back (b);
    // A child count of zero, written as a compressed int of no bytes.
    bytes.push_back (0);
    return bytes;
}

// `depth` nodes, each the only child of the one before.
Bytes chain (int depth)
{
    Bytes bytes;
    for (int i = 0; i < depth; ++i)
    {
        // Type "N" and a property count of zero; every node but the last then gives a child count
        // of one (length byte 1, value 1), so the next node becomes its child, and the last ends
        // with zero children.
        bytes.insert (bytes.end(), { 'N', 0, 0 });
        if (i + 1 < depth)
            bytes.insert (bytes.end(), { 1, 1 });
        else
            bytes.push_back (0);
    }
    return bytes;
}

TEST (TreeStreamCheck, PassesWhatTheWriterProduces)
{
    Processor processor;
    makeDistinct (processor);
    const auto state = stateOf (processor);
    EXPECT_TRUE (treeStream::isWellFormed (state.getData(), state.getSize()));

    juce::MemoryBlock withTrailer (state);
    // Fifteen bytes after the tree, which the check must accept as trailing data outside the tree.
    withTrailer.append ("JUCEPrivateData", 15);
    EXPECT_TRUE (treeStream::isWellFormed (withTrailer.getData(), withTrailer.getSize()));
    // The tree read from the padded bytes must equal JUCE's own reading of the unpadded state, so
    // the trailer changes nothing.
    EXPECT_TRUE (treeStream::read (withTrailer.getData(), withTrailer.getSize())
                     .isEquivalentTo (juce::ValueTree::readFromData (state.getData(), state.getSize())));
}

TEST (TreeStreamCheck, PassesEveryValueKindOfTheDocument)
{
    // Each value is its byte length as a compressed int, then a kind byte and its payload: an int
    // of four bytes, the two kinds with no payload, a double of eight bytes, and strings in ASCII
    // and in two-byte UTF-8.
    EXPECT_TRUE (wellFormed (nodeWithProperty ({ 1, 5, 1, 1, 2, 3, 4 })));
    EXPECT_TRUE (wellFormed (nodeWithProperty ({ 1, 1, 2 })));
    EXPECT_TRUE (wellFormed (nodeWithProperty ({ 1, 1, 3 })));
    EXPECT_TRUE (
        wellFormed (nodeWithProperty ({ 1, 9, 4, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f }))); // NaN: read later
    EXPECT_TRUE (wellFormed (nodeWithProperty ({ 1, 5, 5, 'a', 'b', 'c', 0 })));
    EXPECT_TRUE (wellFormed (nodeWithProperty ({ 1, 4, 5, 0xc3, 0xa9, 0 })));
}

// One refused stream, with the label that names its test instance.
struct RefusedCase
{
    const char* label;
    Bytes bytes;
};

// Lets the test framework print a case by its label rather than by its bytes.
std::ostream& operator<< (std::ostream& os, const RefusedCase& c)
{
    return os << c.label;
}

class Refused : public testing::TestWithParam<RefusedCase>
{
};

TEST_P (Refused, Streams)
{
    EXPECT_FALSE (wellFormed (GetParam().bytes));
}

// Each case is a stream the check must reject; the labels name what is wrong, from counts whose
// length byte is out of range to value kinds the document never holds, and the last is one level
// deeper than the limit.
INSTANTIATE_TEST_SUITE_P (
    Cases, Refused,
    testing::Values (RefusedCase{ "empty", {} }, RefusedCase{ "emptyType", { 0, 0, 0 } },
                     RefusedCase{ "typeWithoutEnd", { 'N', 'N', 'N' } },
                     RefusedCase{ "typeNotUtf8", { 'N', 0xff, 0, 0, 0 } },
                     RefusedCase{ "missingChildCount", { 'N', 0, 0 } },
                     RefusedCase{ "negativePropertyCount", { 'N', 0, 0x81, 1, 0 } },
                     RefusedCase{ "negativeChildCount", { 'N', 0, 0, 0x81, 1 } },
                     RefusedCase{ "fiveByteCount", { 'N', 0, 5, 1, 0, 0, 0, 0, 0 } },
                     RefusedCase{ "negativeZeroCount", { 'N', 0, 0x80, 0 } },
                     RefusedCase{ "countAboveInt", { 'N', 0, 4, 0xff, 0xff, 0xff, 0xff, 0 } },
                     RefusedCase{ "childrenBeyondTheBytes", { 'N', 0, 0, 1, 2, 'M', 0, 0, 0 } },
                     RefusedCase{ "emptyPropertyName", { 'N', 0, 1, 1, 0, 1, 1, 2, 0 } },
                     RefusedCase{ "voidValue", nodeWithProperty ({ 0 }) },
                     RefusedCase{ "integerOfSixBytes", nodeWithProperty ({ 1, 6, 1, 1, 2, 3, 4, 5 }) },
                     RefusedCase{ "booleanWithPayload", nodeWithProperty ({ 1, 2, 2, 0 }) },
                     RefusedCase{ "shortDouble", nodeWithProperty ({ 1, 5, 4, 0, 0, 0, 0 }) },
                     RefusedCase{ "stringWithoutZero", nodeWithProperty ({ 1, 4, 5, 'a', 'b', 'c' }) },
                     RefusedCase{ "stringNotUtf8", nodeWithProperty ({ 1, 4, 5, 0xc3, 0x41, 0 }) },
                     RefusedCase{ "stringBeyondTheBytes", nodeWithProperty ({ 1, 50, 5, 'a', 0 }) },
                     RefusedCase{ "int64", nodeWithProperty ({ 1, 9, 6, 1, 0, 0, 0, 0, 0, 0, 0 }) },
                     RefusedCase{ "array", nodeWithProperty ({ 1, 2, 7, 0 }) },
                     RefusedCase{ "binary", nodeWithProperty ({ 1, 3, 8, 1, 2 }) },
                     RefusedCase{ "undefined", nodeWithProperty ({ 1, 1, 9 }) },
                     RefusedCase{ "unknownKind", nodeWithProperty ({ 1, 1, 42 }) },
                     RefusedCase{ "tooDeep", chain (documentLimits::maxDepth + 1) }),
    labelOf);

TEST (TreeStreamCheck, PassesTheDeepestAllowedNesting)
{
    // Exactly the depth limit passes, the counterpart of the refused "tooDeep" case at one more.
    EXPECT_TRUE (wellFormed (chain (documentLimits::maxDepth)));
}

TEST (TreeStreamCheck, BoundsPropertiesPerNode)
{
    auto node = [] (int properties)
    {
        // The property count is written as a single byte after a length byte of 1, so the limit
        // plus one has to fit in a byte.
        Bytes bytes{ 'N', 0, 1, (std::uint8_t)properties };
        for (int i = 0; i < properties; ++i)
            bytes.insert (bytes.end(), { 'a', (std::uint8_t) ('0' + i % 64), 0, 1, 1, 2 });
        bytes.push_back (0);
        return bytes;
    };
    EXPECT_TRUE (wellFormed (node (documentLimits::maxPropertiesPerNode)));
    EXPECT_FALSE (wellFormed (node (documentLimits::maxPropertiesPerNode + 1)));
}

TEST (TreeStreamCheck, BoundsTheNumberOfNodes)
{
    auto tree = [] (int children)
    {
        // A root with a two-byte child count, low byte first, and that many children "C" with no
        // properties and no children, so the stream holds children plus one nodes: maxNodes - 1
        // children reach the limit exactly and maxNodes exceed it.
        Bytes bytes{ 'N', 0, 0, 2, (std::uint8_t) (children & 0xff), (std::uint8_t) (children >> 8) };
        for (int i = 0; i < children; ++i)
            bytes.insert (bytes.end(), { 'C', 0, 0, 0 });
        return bytes;
    };
    EXPECT_TRUE (wellFormed (tree (documentLimits::maxNodes - 1)));
    EXPECT_FALSE (wellFormed (tree (documentLimits::maxNodes)));
}

TEST (TreeStreamCheck, BoundsNameLength)
{
    auto named = [] (size_t length)
    {
        // A type name of `length` bytes, then its terminator and zero property and child counts,
        // so only the name length varies.
        Bytes bytes (length, 'n');
        bytes.insert (bytes.end(), { 0, 0, 0 });
        return bytes;
    };
    EXPECT_TRUE (wellFormed (named (documentLimits::maxNameBytes)));
    EXPECT_FALSE (wellFormed (named (documentLimits::maxNameBytes + 1)));
}

TEST (TreeStreamCheck, ReadsNothingLargerThanADocumentCanBe)
{
    const Bytes small{ 'N', 0, 0, 0 };
    EXPECT_TRUE (treeStream::read (small.data(), small.size()).isValid());
    // The size given is larger than the four bytes that exist, so the refusal has to come from the
    // size before any byte past them is read.
    EXPECT_FALSE (treeStream::read (small.data(), documentLimits::maxDocumentBytes + 1).isValid());
}
} // namespace
