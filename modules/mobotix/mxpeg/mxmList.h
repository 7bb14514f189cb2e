// Containers that own their items and accept them by type, and the doubly linked list
// that the string list and the key/value hash build on.
#pragma once

#include "modules/mobotix/mxpeg/mxmObject.h"

// Accepts or refuses an item for a container, by the item's type.
class mxmDecider : public mxmObject {
public:
    virtual bool accepts(const mxmObject* item) const = 0;
};

// Accepts every object.
class mxmAnyObjectDecider : public mxmDecider {
public:
    bool accepts(const mxmObject* item) const override { return item != nullptr; }
};

class mxmContainerInterface : public mxmInterface {
public:
    // Takes ownership of the item; a NULL or refused item is a terminal failure.
    virtual void add(mxmObject* item) = 0;
    // The first item, now the caller's; NULL when empty.
    virtual mxmObject* takeFirst() = 0;
    virtual int count() const = 0;
};

// A container with a decider; deleting it deletes every item, then the decider.
class mxmContainer : public mxmObject, public mxmContainerInterface {
public:
    explicit mxmContainer(mxmDecider* decider) : decider_(decider) {}
    mxmContainer(const mxmContainer&) = delete;
    mxmContainer& operator=(const mxmContainer&) = delete;
    ~mxmContainer() override { delete decider_; }

protected:
    const mxmDecider& decider() const { return *decider_; }

private:
    mxmDecider* decider_;
};

class mxmMutableBidirectionalIteratorInterface : public mxmInterface {
public:
    // Moves to the first item; false when there is none.
    virtual bool first() = 0;
    // Moves on; false once past the last (or before the first) item.
    virtual bool next() = 0;
    virtual bool previous() = 0;
    // True while the iterator stands on an item.
    virtual bool valid() const = 0;
    virtual mxmObject* current() const = 0;
    // Unlinks the current item and hands it out (the caller now owns it); the iterator
    // moves on to the following item.
    virtual mxmObject* remove() = 0;
};

// A doubly linked ring of nodes around a sentinel; items are owned by the list.
class mxmList : public mxmContainer {
    struct Node {
        Node* previous;
        Node* next;
        mxmObject* item;
    };

public:
    mxmList();
    // A list whose items the decider accepts (the list owns the decider).
    explicit mxmList(mxmDecider* decider);
    ~mxmList() override;

    // Appends at the end: "can't add null-item!" for NULL, "type mismatch while adding to
    // list.mxmList" for an item the decider refuses (both terminal failures).
    void add(mxmObject* item) override;
    mxmObject* takeFirst() override;
    int count() const override { return itemCount_; }
    // Deletes every item.
    void clear();

    class Iterator : public mxmObject, public mxmMutableBidirectionalIteratorInterface {
    public:
        // Stands on the first item of the list.
        explicit Iterator(mxmList& list);
        bool first() override;
        bool next() override;
        bool previous() override;
        bool valid() const override { return node_ != &list_.sentinel_; }
        mxmObject* current() const override { return valid() ? node_->item : nullptr; }
        mxmObject* remove() override;

    private:
        mxmList& list_;
        Node* node_;
    };

protected:
    // Appends without the decider's check (for subclasses that check themselves).
    void append(mxmObject* item);

private:
    mxmObject* unlink(Node* node);

    Node sentinel_;
    int itemCount_ = 0;
};
