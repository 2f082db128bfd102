#pragma once

// An object that can append its fields to a command as arguments.
template<class Command> class Serializable
{
public:
    virtual int Serialize(Command *command) = 0;
    virtual ~Serializable() = default;
};
