/*
 * Builds the glyph list of one language, each glyph as an owned GlyphNode with its own id, and
 * writes it as the arguments of one command.
 */
#include "langnode.h"
#include "glyphnode.h"

#include "norvane/glyph.h"
#include "norvane/language.h"

#include <QByteArray>

LangNode::LangNode(const char *languageName)
    : language(languageName)
{
}

LangNode::~LangNode()
{
    for (GlyphNode *n : nodes)
        delete n;
}

int LangNode::AddGlyph(Norvane::Glyph *glyph)
{
    if (!glyph)
        return 0x10000;
    // Only the first candidate of this language counts, compared without regard to case, so a
    // glyph is added at most once per call.
    for (const GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next) {
        Norvane::Language *l = c->symbol ? c->symbol->GetLanguage() : nullptr;
        if (!l || qstricmp(l->GetName(), language) != 0)
            continue;
        auto *node = new GlyphNode;
        // A glyph without outline points has no centre: it stays out of the request.
        if (!node->Init(glyph, language, nodes.empty() ? 0 : nodes.back()->id + 1)) {
            delete node;
            return 0x10000;
        }
        nodes.push_back(node);
        return 0;
    }
    return 0x3000000;
}

int LangNode::AddNode(const GlyphNode *node)
{
    if (!node)
        return 0x10000;
    auto *copy = new GlyphNode(*node);
    copy->id = int(nodes.size());
    nodes.push_back(copy);
    return 0;
}

int LangNode::Serialize(RedisCommand *command)
{
    if (!command)
        return 0x10000;
    int result = command->AddArgument(language);
    // After the first failure no more arguments are added, and that failure's code is returned.
    result = result ? result : command->AddArgument(int(nodes.size()));
    for (GlyphNode *n : nodes)
        result = result ? result : n->Serialize(command);
    return result;
}
