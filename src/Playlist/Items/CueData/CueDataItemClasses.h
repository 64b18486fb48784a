#pragma once

// The marker classes the program's core provides: each is registered with
// the factory, at priority 0, under every marker interface it implements,
// so cue data loads them by class ID and the editor offers the addable ones.

class IFactory;

void RegisterCueDataItemClasses(IFactory& iFactory);
