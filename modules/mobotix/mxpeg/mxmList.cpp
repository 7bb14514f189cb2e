#include "modules/mobotix/mxpeg/mxmList.h"

#include "modules/mobotix/mxpeg/mxmException.h"

mxmList::mxmList() : mxmList(new mxmAnyObjectDecider) {}

mxmList::mxmList(mxmDecider* decider) : mxmContainer(decider), sentinel_{&sentinel_, &sentinel_, nullptr} {}

mxmList::~mxmList()
{
    clear();
}

void mxmList::add(mxmObject* item)
{
    if (item == nullptr) {
        mxm::terminalFailure(this, "can't add null-item!");
    }
    if (!decider().accepts(item)) {
        // The list was handed the item to own; a refused one is not kept anywhere else.
        delete item;
        mxm::terminalFailure(this, "type mismatch while adding to list.mxmList");
    }
    append(item);
}

void mxmList::append(mxmObject* item)
{
    Node* node = new Node{sentinel_.previous, &sentinel_, item};
    sentinel_.previous->next = node;
    sentinel_.previous = node;
    ++itemCount_;
}

mxmObject* mxmList::takeFirst()
{
    return sentinel_.next == &sentinel_ ? nullptr : unlink(sentinel_.next);
}

void mxmList::clear()
{
    while (mxmObject* item = takeFirst()) {
        delete item;
    }
}

mxmObject* mxmList::unlink(Node* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    mxmObject* item = node->item;
    delete node;
    --itemCount_;
    return item;
}

mxmList::Iterator::Iterator(mxmList& list) : list_(list), node_(list.sentinel_.next) {}

bool mxmList::Iterator::first()
{
    node_ = list_.sentinel_.next;
    return valid();
}

bool mxmList::Iterator::next()
{
    if (valid()) {
        node_ = node_->next;
    }
    return valid();
}

bool mxmList::Iterator::previous()
{
    if (valid()) {
        node_ = node_->previous;
    }
    return valid();
}

mxmObject* mxmList::Iterator::remove()
{
    if (!valid()) {
        return nullptr;
    }
    Node* node = node_;
    node_ = node->next;
    return list_.unlink(node);
}
