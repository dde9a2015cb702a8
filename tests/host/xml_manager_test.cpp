/*
 * Drives the XML manager through its proxy interface: markup goes in from memory or from a file
 * named by a VM string record, and reference-counted documents and nodes come out. Tests reach a
 * tree by asking the document for a top node, then walk down by index and kind mask or sideways by
 * moving a node along its siblings. Smart pointers with Release as their deleter hold nearly all
 * of these objects. The remaining cases cover refused input, entity declarations and lookup of the
 * component by name.
 */
#include "host/components/xml_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/vm/vm_value_record.h"
#include "vm/protocol/xml_components.h"

namespace {

// Nodes are reference-counted, so the owning pointer must call Release and not delete.
struct NodeRelease {
    void operator()(IXmlNode* node) const {
        if (node != nullptr) node->Release();
    }
};
using NodePtr = std::unique_ptr<IXmlNode, NodeRelease>;
struct DocumentRelease {
    void operator()(IXmlDocument* document) const {
        if (document != nullptr) document->Release();
    }
};
using DocumentPtr = std::unique_ptr<IXmlDocument, DocumentRelease>;

// Each test gets its own manager. Documents and nodes are locals of the test body, so they are
// released before the fixture's destructor releases the manager.
class XmlManagerTest : public ::testing::Test {
protected:
    XmlManagerTest() : manager(static_cast<IXmlManagerProxy*>(qxhost::NewXmlManager())) {}
    ~XmlManagerTest() override { manager->Release(); }

    // The length is passed explicitly, without the terminator. The result is empty when the
    // manager gives no document, so callers test it before use.
    DocumentPtr Parse(const std::string& text) {
        return DocumentPtr(manager->pParseMemory(text.data(), text.size(), 0, nullptr));
    }
    // Every text below the node, concatenated in document order.
    static std::string AllText(IXmlNode* node) {
        std::string text;
        // One node object serves a whole level: bMoveToNextSibling moves it in place, so the loop
        // has no step of its own.
        for (NodePtr child(node->pGetFirstChild(0)); child;) {
            // An element's pGetText is null, which must not be appended to a string; its text is
            // gathered from its children instead.
            if (child->nGetKind() == kXmlKindElement)
                text += AllText(child.get());
            else
                text += child->pGetText();
            // On failure the node stays on the last sibling, so without this break the loop would
            // append that sibling for ever.
            if (!child->bMoveToNextSibling(kXmlMaskAny, 0)) break;
        }
        return text;
    }

    IXmlManagerProxy* manager;
};

// The XML declaration and the doctype take no index: the first comment is 0, the instruction 1,
// the svg element 2 and the last comment 3.
TEST_F(XmlManagerTest, TopLevelNodesKeepCommentsAndInstructionsButHideTheDoctype) {
    const auto document = Parse(
        "<?xml version='1.0'?><!DOCTYPE svg><!-- before --><?style x?>"
        "<svg width='10'/><!-- after -->");
    ASSERT_TRUE(document);
    const int32_t kinds[] = {kXmlKindComment, kXmlKindInstruction, kXmlKindElement,
                             kXmlKindComment};
    for (int32_t i = 0; i < 4; ++i) {
        NodePtr node(document->pGetTopNode(i));
        ASSERT_TRUE(node) << i;
        EXPECT_EQ(node->nGetKind(), kinds[i]) << i;
    }
    EXPECT_EQ(document->pGetTopNode(4), nullptr);
    EXPECT_EQ(document->pGetTopNode(-1), nullptr);
    NodePtr comment(document->pGetTopNode(0));
    EXPECT_STREQ(comment->pGetText(), " before ");
    EXPECT_EQ(comment->pGetName(), nullptr);
}

// The mask is applied before the index counts. Among elements the root's children are title, g 1
// and g 2, so index 2 is the second g; among character data they are "a" and the CDATA section.
TEST_F(XmlManagerTest, ChildrenBySelectingMaskAndSiblingWalk) {
    const auto document =
        Parse("<svg><title>T</title>a<![CDATA[<b>]]><!--c--><g id='1'/><g id='2'/></svg>");
    ASSERT_TRUE(document);
    NodePtr root(document->pGetTopNode(0));
    EXPECT_STREQ(root->pGetName(), "svg");
    // An element answers null even with text directly inside it, here "a".
    EXPECT_EQ(root->pGetText(), nullptr);

    NodePtr firstElement(root->pGetChild(0, kXmlMaskElements));
    EXPECT_STREQ(firstElement->pGetName(), "title");
    NodePtr second(root->pGetChild(2, kXmlMaskElements));
    EXPECT_STREQ(second->pGetAttribute("id"), "2");
    EXPECT_EQ(root->pGetChild(3, kXmlMaskElements), nullptr);

    NodePtr text(root->pGetChild(0, kXmlMaskCharacterData));
    EXPECT_EQ(text->nGetKind(), kXmlKindText);
    EXPECT_STREQ(text->pGetText(), "a");
    NodePtr cdata(root->pGetChild(1, kXmlMaskCharacterData));
    EXPECT_EQ(cdata->nGetKind(), kXmlKindCData);
    EXPECT_STREQ(cdata->pGetText(), "<b>");

    // Walking elements only skips text, CDATA and the comment.
    NodePtr walker(root->pGetFirstChild(0));
    ASSERT_TRUE(walker->bMoveToNextSibling(kXmlMaskElements, 0));
    EXPECT_STREQ(walker->pGetAttribute("id"), "1");
    ASSERT_TRUE(walker->bMoveToNextSibling(kXmlMaskElements, 0));
    EXPECT_STREQ(walker->pGetAttribute("id"), "2");
    // The mask is any kind here, so the refusal means that no sibling is left at all.
    EXPECT_FALSE(walker->bMoveToNextSibling(kXmlMaskAny, 0));
    EXPECT_STREQ(walker->pGetAttribute("id"), "2");  // stays on the last one
}

// Element and attribute names are answered and looked up without their namespace prefix.
TEST_F(XmlManagerTest, NamespacedNamesAndLinkReferences) {
    const auto document = Parse(
        "<s:svg xmlns:s='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
        "<s:use xlink:href='#a'/><s:use href='#plain' xlink:href='#linked'/>"
        "<use undeclared:href='#u' title='a &amp; b&#65;'/></s:svg>");
    ASSERT_TRUE(document);
    NodePtr root(document->pGetTopNode(0));
    EXPECT_STREQ(root->pGetName(), "svg");
    NodePtr linked(root->pGetChild(0, kXmlMaskElements));
    EXPECT_STREQ(linked->pGetName(), "use");
    EXPECT_STREQ(linked->pGetAttribute("href"), "#a");
    EXPECT_EQ(linked->pGetAttribute("xlink"), nullptr);
    NodePtr both(root->pGetChild(1, kXmlMaskElements));
    // Both href and xlink:href match the bare name here, and the unprefixed one is answered.
    EXPECT_STREQ(both->pGetAttribute("href"), "#plain");
    // A prefix that was never declared does not make the document fail; its attribute is still
    // found by the bare name.
    NodePtr loose(root->pGetChild(2, kXmlMaskElements));
    EXPECT_STREQ(loose->pGetAttribute("href"), "#u");
    // The entity &amp; and the character reference &#65; arrive decoded, as & and A.
    EXPECT_STREQ(loose->pGetAttribute("title"), "a & bA");
    EXPECT_EQ(loose->pGetAttribute("missing"), nullptr);
}

TEST_F(XmlManagerTest, HandlesOutliveTheirNodeObjectsAndTheDocumentReference) {
    auto document = Parse("<svg><rect id='r' fill='red'/></svg>");
    ASSERT_TRUE(document);
    IXmlNode* handle = nullptr;
    {
        NodePtr root(document->pGetTopNode(0));
        NodePtr rect(root->pGetChild(0, kXmlMaskElements));
        // The reference is a raw pointer with a count of its own. It outlasts root and rect, which
        // are released at the end of this block, and must be released by hand below.
        handle = rect->pGetReference(document.get(), 0);
    }
    document.reset();  // the handle keeps the tree
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(handle->pGetName(), "rect");
    EXPECT_STREQ(handle->pGetAttribute("fill"), "red");
    handle->Release();
}

// Covers a mismatched end tag, text that is no markup, a null buffer with a nonzero length, and a
// valid buffer with a length of zero.
TEST_F(XmlManagerTest, MalformedOrEmptyInputGivesNoDocument) {
    EXPECT_FALSE(Parse("<svg><g></svg>"));
    EXPECT_FALSE(Parse("not xml"));
    EXPECT_EQ(manager->pParseMemory(nullptr, 4, 0, nullptr), nullptr);
    EXPECT_EQ(manager->pParseMemory("<a/>", 0, 0, nullptr), nullptr);
}

// Each entity holds ten of the one before: l1 is 10 times "lol", and l9 would be 10^9 times, about
// 3 billion characters.
TEST_F(XmlManagerTest, EntityExpansionIsNotPerformed) {
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY lol 'lol'>";
    laughs += "<!ENTITY l1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>";
    for (int i = 2; i <= 9; ++i) {
        const std::string previous = "&l" + std::to_string(i - 1) + ";";
        std::string body;
        for (int k = 0; k < 10; ++k)
            body += previous;
        laughs += "<!ENTITY l" + std::to_string(i) + " '" + body + "'>";
    }
    laughs += "]><svg><text>&l9;</text></svg>";
    const auto start = std::chrono::steady_clock::now();
    const auto document = Parse(laughs);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Refusing the document and returning it with the reference unexpanded both pass; only time
    // and text size are bounded.
    if (document) {
        NodePtr root(document->pGetTopNode(0));
        EXPECT_LT(AllText(root.get()).size(), 1000u);
    }
}

TEST_F(XmlManagerTest, ExternalEntitiesAreNotFetched) {
    const auto secret = std::filesystem::temp_directory_path() / "qx_xml_secret_33a.txt";
    { std::ofstream(secret) << "SECRET"; }
    const std::string text = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file://" +
                             secret.string() + "'>]><svg><text>&x;</text></svg>";
    const auto document = Parse(text);
    // As with nested entities, having no document is an accepted answer; what matters is that the
    // file's content never shows up in the text.
    if (document) {
        NodePtr root(document->pGetTopNode(0));
        EXPECT_EQ(AllText(root.get()).find("SECRET"), std::string::npos);
    }
    std::filesystem::remove(secret);
}

TEST_F(XmlManagerTest, ParsesFilesNamedByAStringValue) {
    const auto path = std::filesystem::temp_directory_path() / "qx_xml_file_33a.svg";
    { std::ofstream(path) << "<svg viewBox='0 0 1 2'/>"; }
    qxhost::VMValue name;
    qxhost::SetTextValue(name.Record(), path.u16string());
    DocumentPtr document(manager->pParseFile(name.Record(), 2, 0, 0, nullptr));
    ASSERT_TRUE(document);
    NodePtr root(document->pGetTopNode(0));
    EXPECT_STREQ(root->pGetAttribute("viewBox"), "0 0 1 2");
    // The record still holds the path, so the next call names a file that no longer exists.
    std::filesystem::remove(path);
    EXPECT_EQ(manager->pParseFile(name.Record(), 2, 0, 0, nullptr), nullptr);
    // Not a regular file: refused rather than read (a FIFO would block).
    qxhost::SetTextValue(name.Record(), std::filesystem::temp_directory_path().u16string());
    EXPECT_EQ(manager->pParseFile(name.Record(), 2, 0, 0, nullptr), nullptr);
}

TEST(XmlComponent, IsRegisteredByName) {
    qxhost::Services services;
    qxhost::RegisterXmlComponent(services);
    IComposanteProxy* proxy =
        services.pQueryComposanteProxy(kXmlManagerProxy, kXmlComposante, kXmlManagerName, nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->nGetComposante(), kXmlComposante);
    proxy->Release();
}

}  // namespace
