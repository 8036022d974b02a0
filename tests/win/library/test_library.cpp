// A host shared object that the loader tests load by its Windows path.
extern "C" int TestLibraryAnswer(int x) { return 2 * x + 1; }
