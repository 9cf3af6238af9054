// What the installer looks at before costing, in an SQL string of
// make-msi.cmake, so with no single quote: TRANSAKCJEFOLDER is the folder,
// TRANSAKCJEONPATH set where the PATH of the machine holds it already,
// however spelled, TRANSAKCJEFULL where it holds anything, and
// TRANSAKCJECHECKED at the end: Wine goes on after a script that fails.
var folder = Session.Property("INSTALLDIR");
if (folder == "")
	folder = Session.Property("ProgramFiles64Folder") + "transakcje";
Session.Property("TRANSAKCJEFOLDER") = folder;

// bare(DIR): DIR as Windows compares folders, in any case, with or
// without its last backslash.
function bare(dir) {
	return dir.replace(/\\+$/, "").toLowerCase();
}

// A raw registry search gives an expandable string after #%, and a plain
// one that starts with # after another.  Wine gives it expanded.
var path = Session.Property("TRANSAKCJESYSTEMPATH");
if (path.substr(0, 2) == "#%") {
	var shell = new ActiveXObject("WScript.Shell");
	// Wine ends it in a NUL.
	path = shell.ExpandEnvironmentStrings(path.substr(2)).replace(/\u0000/g, "");
} else if (path.charAt(0) == "#")
	path = path.substr(1);
var entries = path.split(";");
for (var i = 0; i < entries.length; i++)
	if (bare(entries[i]) == bare(folder))
		Session.Property("TRANSAKCJEONPATH") = "1";

var files = new ActiveXObject("Scripting.FileSystemObject");
if (files.FolderExists(folder)) {
	var f = files.GetFolder(folder);
	if (f.Files.Count + f.SubFolders.Count > 0)
		Session.Property("TRANSAKCJEFULL") = "1";
}
Session.Property("TRANSAKCJECHECKED") = "1";
