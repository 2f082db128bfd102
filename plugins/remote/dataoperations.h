#pragma once

// The small operation interfaces the translation service runs over its glyph nodes: a filter
// that groups input items into nodes, a clustering that splits a node, and an operation on
// one node. Output groups are counted new[] arrays that the caller deletes.

template<class In, class Out> class DataFilter
{
public:
    virtual int Filter(In *first, Out **out, int *count) = 0;
    virtual ~DataFilter() = default;
};

template<class Node> class DataCluster
{
public:
    virtual int Cluster(Node *input, Node **out, int *count) = 0;
    virtual ~DataCluster() = default;
};

template<class Item> class DataOperation
{
public:
    virtual int Link(Item item) = 0;
    virtual ~DataOperation() = default;
};
