#pragma once
// Loading geometry files into the model.

#include <string>
#include <vector>

struct D3Group;

// Loads a geometry file chosen by the user as a top-level group (as "QMFG" with FILE_SUMMIT when the
// model is empty, else as `label` with FILE). Returns the group, or null.
D3Group* i3LoadQmfg(const std::string& label, const std::string& path);
// Reads a file straight into the model; returns its first root group, or null when a line failed.
// `roots`, when given, gets every group of the file that is a root afterwards (a file may hold several
// top groups, as the writer makes them), in the file's order.
D3Group* i3ReadGeometryFile(const std::string& path, std::vector<D3Group*>* roots = nullptr);
// The first live file group that is `group` or has it below becomes detached (type 3): it no longer
// stands for its file.
void i3DetachFileGroup(D3Group* group);
// The path a file group was read from, when this process read it ("" otherwise).
std::string i3FileGroupPath(const D3Group* group);
// Forgets the paths of the file groups read so far.
void i3ResetFileGroups();
